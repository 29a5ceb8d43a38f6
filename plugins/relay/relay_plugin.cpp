// The web relay: a link to /proxy?<absolute address> makes the PC fetch that
// page and show its body inside the skin's blank page, as it arrives.
#include "net/socket_stream.h"
#include "pages/template_engine.h"
#include "plugin_api.h"
#include "relay_transfer.h"
#include "server/http_request.h"
#include "util/handlers.h"
#include "util/outside_fetch.h"
#include "util/skin.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/proxy"; }

// Shows another site's content: a request from it proves nothing.
QS_PLUGIN_EXPORT int get_page_kind(const char*) { return int(qs::page_kind::shows_outside_content); }

QS_PLUGIN_EXPORT void do_not_list_in_extras() {}

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
    // The address as the link wrote it, with its own query.
    size_t mark = request->uri.find('?');
    std::string target = mark == std::string::npos ? "" : request->uri.substr(mark + 1);
    if (target.empty()) request->send_not_found();
    request->begin_html_page();
    qs::begin_template_page(*request, qs::get_best_template_file("blank.tpl", ""), true);
    std::function<bool()> box_gone;
    if (auto* box = dynamic_cast<qs::socket_stream*>(request->output)) box_gone = [box] { return box->peer_closed(); };
    qs::outside_outcome outcome =
        qs::relay::relay_page(target, *request->output, qs::outside_hosts_allowed(), {}, box_gone);
    // After what came of the page, if anything did.
    if (!outcome.ok()) request->output->put(qs::report_outside_failure(outcome));
    qs::finish_template_page(*request);
    request->finish_response();
}
