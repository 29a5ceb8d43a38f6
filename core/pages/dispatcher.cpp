// The road of a request, by name:
//   accept loop       program/http_server.cpp, http_server::serve_clients: a
//                     connection_thread for each client, handed answer_request
//   connection thread server/connection_thread.cpp, connection_thread::execute
//   request cycle     server/request_cycle.cpp, http_request::serve_request:
//                     the parser (server/request_parser.cpp), then the
//                     dispatcher it was handed
//   dispatcher        here, answer_request (dispatch_request for an internal
//                     redirect): the page find_page_to_run
//                     (pages/page_lookup.cpp) finds (a command, or the
//                     handler of the path registries or the plug-in of the
//                     raw URI's key), judged by the guard, then run
//   page              a built-in page (pages/*_page.cpp, listed in
//                     program/builtin_pages.cpp), or the plug-in host:
//                     plugin_host::dispatch_plugin_request
//                     (pages/plugin_dispatch.cpp) with the entry found,
//                     which calls the plug-in's handle_request
//                     (plugins/<name>/, handle_request in its *_plugin.cpp)
//   templates         pages/template_engine.cpp; its content tags go to the
//                     plug-ins again (plugin_host::get_plugin_content)
//   response          server/http_request.cpp (begin_html_page,
//                     finish_response)
// Four hops cannot be followed by name alone:
// - the request cycle calls the dispatcher it was handed (request_dispatcher,
//   server/http_request.h): the server knows nothing of the pages;
// - the handler is a function pointer (request_handler) found in the path
//   registries, which load_plugins fills from the built-in page table the
//   program hands it (program/builtin_pages.cpp) with what each page is to
//   the guard; the plug-in host is itself such a node, and the page behind
//   it the plug-in of the raw URI's key, whose get_page_kind says what it is;
// - a plug-in's functions are exports bound with dlsym (pages/plugin_host.cpp,
//   names in plugin_api.h); its page runs in that library's own copy of the
//   core, and may dispatch again from there;
// - every response ends by throwing ehttp (finish_response and the error
//   pages); one thrown in a plug-in is copied by call_into_plugin
//   (pages/plugin_dispatch.cpp) and caught in serve_request. A static file
//   sent whole from answer_request is the one response that ends by
//   returning.
#include "pages/dispatcher.h"

#include <chrono>
#include <string>
#include <thread>

#include "pages/blank_page.h"
#include "pages/change_guard.h"
#include "pages/page_lookup.h"
#include "pages/plugin_host.h"
#include "server/http_request.h"
#include "server/server_state.h"
#include "server/static_files.h"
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


// Everything a request meets before its page: the redirect count, the
// guard of the pages that change something, the page mode and the
// one-segment commands. Returns the page to run, found once: the guard
// judges that very page. Ends the response when there is none.
page_to_run route_request(http_request& request) {
    // The first dispatch comes from the request cycle; every further one is an
    // internal redirect by a page or a plug-in, to a path of this server.
    int redirects = request.redirect_depth++;
    if (redirects > max_internal_redirects)
        request.send_error_page_fmt(true, 500, "Internal server error", "Too many internal redirects at %s",
                                    request.url.path);
    if (redirects > 0 && !is_local_path(request.uri)) request.send_bad_request();

    page_to_run page = find_page_to_run(request.path_components, request.uri);
    // A page that changes something acts only for this server's own pages.
    guard_state_change(request, page.kind, redirects == 0);

    update_page_mode(request.uri, request.referer);

    if (page.command != server_command::none) {
        if (page.command == server_command::unload_plugins) {
            unload_plugins();
        } else if (page.command == server_command::reload_plugins) {
            reload_plugins();
        } else {
            write_log(log_info, "Arrêt du serveur demandé via /quit");
            request_quit();
        }
        request.begin_html_page();
        request.output->put("OK");
        request.finish_response();
    }
    if (!page.found()) request.send_not_found();
    return page;
}

void run_page(http_request& request, const page_to_run& page) {
    if (page.plugin) the_plugin_host.dispatch_plugin_request(request, page.plugin_key, *page.plugin);
    else page.handler(request);
}

}  // namespace

void set_page_mode(int mode) { current_page_mode = mode; }

void dispatch_request(http_request& request) {
    run_page(request, route_request(request));
    request.send_not_found();
}

void answer_request(http_request& request) {
    page_to_run page = route_request(request);
    // A file is the one answer that may end by returning: the request cycle
    // is the only caller, so nothing above expects the throw.
    if (page.handler == handle_file_request) return serve_file_request(request);
    run_page(request, page);
    request.send_not_found();
}

void show_page(http_request& request, int mode) {
    current_page_mode = mode;
    if (mode == page_play) send_skin_template(request, "play.html");
    request.uri = mode == page_status ? "/status" : "/list";
    request.parse_request_uri();
    dispatch_request(request);
}

void return_to_page(http_request& request) {
    if (current_page_mode == page_play || request.referer.find("play.html") != std::string::npos)
        show_page(request, page_play);
    if (current_page_mode == page_status || request.referer.find("/status") != std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        show_page(request, page_status);
    }
    show_page(request, page_list);
}

}  // namespace qs
