// The folder browser: /list pages of the current skin, the folder tags, and
// the numbered links that the remote's digit keys reach. The library loads
// the whole plug-in set into its own copy of the core, so the pages it
// re-dispatches (a file's play page included) run there.
#include "browse_state.h"
#include "folder_tags.h"
#include "pages/dispatcher.h"
#include "program/own_plugin_set.h"
#include "pages/plugin_dispatch.h"
#include "plugin_api.h"
#include "server/http_request.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return qs::load_own_plugin_set(); }

QS_PLUGIN_EXPORT void on_unload_plugin() { qs::unload_own_plugin_set(); }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/list"; }

QS_PLUGIN_EXPORT const char* get_handled_content(int i) {
    static const char* const types[] = {"SetPath", "DirList", "Location", "PageCount", "Favorites"};
    return i >= 0 && i < 5 ? types[i] : nullptr;
}

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
    // Decided under the position lock, dispatched without it.
    std::string target = qs::folderview::list_request_target(request->uri, request->referer);
    if (target.empty()) request->send_not_found();
    request->uri = target;
    request->parse_request_uri();
    qs::dispatch_request(*request);
}

QS_PLUGIN_EXPORT int get_page_kind(const char* uri) { return int(qs::folderview::list_page_kind(uri ? uri : "")); }

QS_PLUGIN_EXPORT char* handle_content(const char* tag, const char* page_uri) {
    qs::folderview::folder_tag_renderer renderer(tag ? tag : "");
    renderer.render_folder_tag();
    return qs::copy_to_new_buffer(renderer.output);
}

QS_PLUGIN_EXPORT void free_memory(char* buffer) { qs::release_buffer(buffer); }

QS_PLUGIN_EXPORT void do_not_list_in_extras() {}

// The folder the latest SetPath named, the one its page shows: a page reached
// by paging ("next", "prev") names no folder itself. A new buffer, released
// with free_memory.
QS_PLUGIN_EXPORT char* get_shown_folder() {
    std::lock_guard lock(qs::folderview::position_lock);
    return qs::copy_to_new_buffer(qs::folderview::position.requested_path);
}

QS_PLUGIN_EXPORT void do_clear_num_keys() {
    std::lock_guard lock(qs::folderview::position_lock);
    qs::folderview::position.num_keys.clear();
}
