#include "pages/own_plugin_set.h"

#include "pages/plugin_host.h"

namespace qs {

namespace {
// Only the loading thread touches it (the tray program or a client thread
// running /reload_plugins), never two at once.
bool plugin_set_loaded = false;
}  // namespace

int load_own_plugin_set() {
    if (!plugin_set_loaded) {
        plugin_set_loaded = true;
        load_plugins();
    }
    return 1;
}

void unload_own_plugin_set() {
    if (plugin_set_loaded) {
        plugin_set_loaded = false;
        unload_plugins();
    }
}

}  // namespace qs
