// The exports every plug-in carries besides its own: qs_add_plugin
// (cmake/Plugin.cmake) builds this file into each one, so no plug-in can
// leave them out.
#include <cstdint>

#include "pages/interface_signature.h"
#include "plugin_api.h"

// The signature of the core this library was built with; the loader refuses
// the library when it differs from the program's.
QS_PLUGIN_EXPORT uint64_t get_interface_signature() { return qs::interface_signature(); }

// Ends the threads the library's copy of the core started. A plug-in whose
// own code starts threads defines its own end_plugin_threads, which ends
// them and then calls qs::end_module_threads().
QS_PLUGIN_EXPORT __attribute__((weak)) void end_plugin_threads() { qs::end_module_threads(); }
