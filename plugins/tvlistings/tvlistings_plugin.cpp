// TV listings on the box (/guidetele), reached from the extras page through
// the wait page, since the site can take seconds to answer.
#include "grid_page.h"
#include "plugin_api.h"
#include "server/http_request.h"
#include "util/handlers.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/guidetele"; }

// Shows another site's content: a request from it proves nothing.
QS_PLUGIN_EXPORT int get_page_kind(const char*) { return int(qs::page_kind::shows_outside_content); }

QS_PLUGIN_EXPORT const char* get_description_text(int i) { return i == 0 ? "Guides Télé" : nullptr; }

QS_PLUGIN_EXPORT const char* get_plugin_url(int) { return "/wait?/guidetele"; }

QS_PLUGIN_EXPORT const char* get_icon_url(int) { return "/plugins/guidetele/im_tele/guidetele.gif"; }

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
    qs::tvlistings::serve_listings_page(*request);
}
