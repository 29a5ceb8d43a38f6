// A plug-in-like library with its own copy of the core that starts and stops
// slideshows, as the folder browser's copy does for a digit key, and sends
// VLC commands.
#include "playback/slideshow.h"
#include "playback/slideshow_registry.h"
#include "playback/vlc_commands.h"
#include "plugin_api.h"

QS_PLUGIN_EXPORT void start_module_slideshow(long long interval) { qs::start_process_slideshow(interval); }
QS_PLUGIN_EXPORT void stop_module_slideshows() { qs::stop_any_slideshow(); }
QS_PLUGIN_EXPORT int module_slideshow_running() { return qs::slideshow_running() ? 1 : 0; }
QS_PLUGIN_EXPORT int module_slideshow_held() { return qs::slideshow_held() ? 1 : 0; }
QS_PLUGIN_EXPORT int module_vlc_command(const char* command) { return qs::run_vlc_command_http(command) ? 1 : 0; }
// The clock of this copy's timers: a test's own, to see which threads ran them.
QS_PLUGIN_EXPORT void set_module_slideshow_clock(qs::slideshow_clock clock) { qs::set_slideshow_clock(clock); }
