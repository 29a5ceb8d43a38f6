// The web relay: a link to /proxy?<absolute address> makes the PC fetch that
// page and show its body inside the skin's blank page, as it arrives.
#include "plugin_api.h"
#include "relay_transfer.h"
#include "server/http_request.h"
#include "util/skin.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/proxy"; }

QS_PLUGIN_EXPORT void do_not_list_in_extras() {}

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
    // The address as the link wrote it, with its own query.
    size_t mark = request->uri.find('?');
    std::string target = mark == std::string::npos ? "" : request->uri.substr(mark + 1);
    if (target.empty()) request->send_not_found();
    request->begin_html_page();
    request->begin_template_page(qs::get_best_template_file("blank.tpl", ""), true);
    qs::relay::relay_page(target, *request->output, qs::relay::allowed_relay_hosts());
    request->finish_template_page();
    request->finish_response();
}
