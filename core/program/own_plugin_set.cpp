#include "program/own_plugin_set.h"

#include <atomic>

#include "pages/plugin_host.h"
#include "program/builtin_pages.h"

namespace qs {

namespace {
// Set while this module's table holds the set. Changed by whichever thread
// loads or unloads the plug-ins (the tray program, or a client thread running
// /reload_plugins or /unload_plugins), so it is set and cleared in one step:
// of two threads at once, one loads (or unloads) and the other answers at
// once.
std::atomic<bool> plugin_set_loaded{false};
}  // namespace

int load_own_plugin_set() {
    if (!plugin_set_loaded.exchange(true)) load_plugins(builtin_pages());
    return 1;
}

void unload_own_plugin_set() {
    if (plugin_set_loaded.exchange(false)) unload_plugins();
}

}  // namespace qs
