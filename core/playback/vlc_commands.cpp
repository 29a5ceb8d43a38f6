#include "playback/vlc_commands.h"

#include "playback/background_stop.h"
#include "playback/slideshow_registry.h"
#include "playback/vlc_link.h"
#include "playback/vlc_process.h"

namespace qs {

bool close_vlc() {
    // Whichever module runs the slideshow, it shows nothing once VLC is gone;
    // nor is a background picture left to stop.
    stop_any_slideshow();
    cancel_background_stop();
    const bool ok = send_vlc_command("shutdown", false);
    stop_vlc();
    if (!ok) log_failed_vlc_command();
    return ok;
}

bool run_vlc_command_http(const std::string& command) {
    return command == "close" || command == "shutdown" ? close_vlc() : send_vlc_command(command);
}

}  // namespace qs
