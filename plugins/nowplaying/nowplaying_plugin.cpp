// The now-playing screen: /status sends the box to the skin's status page
// while something plays and to another page when nothing does; the Status,
// Progress, Seek and SetBookmark tags show what VLC plays, and LyricsLink
// leads to a playing song's lyrics. The library loads the whole plug-in set
// into its own copy of the core, which serves the pages it re-dispatches.
#include "pages/dispatcher.h"
#include "program/own_plugin_set.h"
#include "pages/plugin_dispatch.h"
#include "plugin_api.h"
#include "server/http_request.h"
#include "status_target.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return qs::load_own_plugin_set(); }

QS_PLUGIN_EXPORT void on_unload_plugin() { qs::unload_own_plugin_set(); }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/status"; }

QS_PLUGIN_EXPORT const char* get_handled_content(int i) {
    static const char* const types[] = {"Status", "Progress", "Seek", "SetBookmark", "LyricsLink"};
    return i >= 0 && i < 5 ? types[i] : nullptr;
}

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
    const bool something_to_show = qs::nowplaying::read_playback().has_status();
    request->uri = qs::nowplaying::status_target(request->uri, something_to_show);
    request->parse_request_uri();
    qs::dispatch_request(*request);
}

QS_PLUGIN_EXPORT char* handle_content(const char* tag, const char* page_uri) {
    std::string text = qs::nowplaying::render_status_tag(tag ? tag : "", page_uri ? page_uri : "",
                                                         qs::nowplaying::read_playback());
    return qs::copy_to_new_buffer(text);
}

QS_PLUGIN_EXPORT void free_memory(char* buffer) { qs::release_buffer(buffer); }

QS_PLUGIN_EXPORT void do_not_list_in_extras() {}
