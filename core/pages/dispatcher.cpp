// The road of a request, file by file:
//   socket            net/socket_stream.cpp (listener), accepted by the accept
//                     loop (program/http_server.cpp, serve_clients)
//   connection thread server/connection_thread.cpp, one per client
//   request cycle     server/request_cycle.cpp (serve_request)
//   parser            server/request_parser.cpp
//   dispatcher        here (dispatch_request)
//   page              a built-in page (pages/builtin_pages.cpp) or a plug-in
//                     (pages/plugin_dispatch.cpp, then plugins/<name>/)
//   templates         pages/template_engine.cpp; its content tags go to the
//                     plug-ins again (plugin_host::get_plugin_content)
//   response          server/http_request.cpp (begin_html_page,
//                     finish_response)
// Three hops cannot be followed by name:
// - the handler is a function pointer (request_handler) found in the path
//   registries, which load_plugins fills from the built-in page table; the
//   plug-in host is itself such a node (callback handle_plugin_request);
// - a plug-in's functions are exports bound with dlsym (pages/plugin_host.cpp,
//   names in plugin_api.h); its page runs in that library's own copy of the
//   core, and may dispatch again from there;
// - every response ends by throwing ehttp (finish_response and the error
//   pages); one thrown in a plug-in is copied by call_into_plugin
//   (pages/plugin_dispatch.cpp) and caught in serve_request.
#include "pages/dispatcher.h"

#include <chrono>
#include <string>
#include <thread>

#include "pages/blank_page.h"
#include "pages/plugin_dispatch.h"
#include "pages/plugin_host.h"
#include "pages/state_changes.h"
#include "server/http_request.h"
#include "server/server_state.h"
#include "util/local_path.h"
#include "util/log.h"

namespace qs {

std::atomic<int> current_page_mode{page_list};

namespace {

bool begins_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void update_page_mode(const std::string& uri, const std::string& referer) {
    // Later matches override earlier ones.
    if (begins_with(uri, "play.html")) current_page_mode = page_play;
    if (begins_with(uri, "/play.html")) current_page_mode = page_play;
    if (begins_with(uri, "/play")) current_page_mode = page_play;
    if (begins_with(referer, ":8080/play.html")) current_page_mode = page_play;
    if (begins_with(referer, "/play.html")) current_page_mode = page_play;
    if (begins_with(uri, "/status")) current_page_mode = page_status;
}

}  // namespace

void set_page_mode(int mode) { current_page_mode = mode; }

void http_request::dispatch_request() {
    // The first dispatch comes from the request cycle; every further one is an
    // internal redirect by a page or a plug-in, to a path of this server.
    int redirects = redirect_depth++;
    if (redirects > max_internal_redirects)
        send_error_page_fmt(true, 500, "Internal server error", "Too many internal redirects at %s",
                            url.path);
    if (redirects > 0 && !is_local_path(uri)) send_bad_request();

    // A page that shows outside content, or a page of another site, never
    // leads to a page that changes something.
    if (!referer.empty() && is_outside_referer(referer) && changes_state(uri))
        send_error_page(false, 403, "Forbidden", "This page cannot be reached from the page you came from.");

    update_page_mode(uri, referer);

    if (path_components.size() == 1) {
        const std::string& command = path_components[0];
        bool known = true;
        if (command == "unload_plugins") {
            unload_plugins();
        } else if (command == "reload_plugins") {
            reload_plugins();
        } else if (command == "quit") {
            write_log(log_info, "Arrêt du serveur demandé via /quit");
            request_quit();
        } else {
            known = false;
        }
        if (known) {
            begin_html_page();
            output->put("OK");
            finish_response();
        }
    }

    request_handler handler = find_deepest_handler(path_components);
    if (!handler) send_not_found();
    handler(*this);
    send_not_found();
}

void show_page(http_request& request, int mode) {
    current_page_mode = mode;
    if (mode == page_play) send_skin_template(request, "play.html");
    request.uri = mode == page_status ? "/status" : "/list";
    request.parse_request_uri();
    request.dispatch_request();
}

void http_request::return_to_page() {
    if (current_page_mode == page_play || referer.find("play.html") != std::string::npos)
        show_page(*this, page_play);
    if (current_page_mode == page_status || referer.find("/status") != std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        show_page(*this, page_status);
    }
    show_page(*this, page_list);
}

}  // namespace qs
