// Power control from the box: three entries on the extras page (shut down,
// standby, screen off), served at /shutdown. Each link carries a one-time
// token that the extras page fills in.
#include "plugin_about_box.h"
#include "plugin_api.h"
#include "power_request.h"
#include "server/http_request.h"
#include "util/handlers.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/shutdown"; }

// Acts only on the token of its very link, whatever the Referer; asks on its
// own page otherwise.
QS_PLUGIN_EXPORT int get_page_kind(const char*) { return int(qs::page_kind::changes_on_own_token); }

QS_PLUGIN_EXPORT const char* get_description_text(int i) {
    static const char* const titles[] = {"Arrêt du PC", "Mise en veille", "Eteindre le moniteur"};
    return i >= 0 && i < 3 ? titles[i] : nullptr;
}

QS_PLUGIN_EXPORT const char* get_plugin_url(int i) {
    static const char* const links[] = {"/shutdown?token=$token", "/shutdown?hibernate&token=$token",
                                        "/shutdown?screenoff&token=$token"};
    return i >= 0 && i < 3 ? links[i] : nullptr;
}

QS_PLUGIN_EXPORT const char* get_icon_url(int i) { return "$skin/images/shutdown.gif"; }

QS_PLUGIN_EXPORT void show_config() { qs::show_plugin_about_box("Shutdown"); }

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) { qs::power::handle_power_request(*request); }
