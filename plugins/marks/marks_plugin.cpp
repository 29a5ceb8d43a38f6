// Playback bookmarks: /bookmark remembers the media VLC plays and the second
// it has reached, lists the bookmarks and deletes them; the Bookmarks tag
// links each one to a replay from that second. The library loads the whole
// plug-in set into its own copy of the core, which serves its pages.
#include "bookmark_request.h"
#include "bookmarks_tag.h"
#include "program/own_plugin_set.h"
#include "pages/plugin_dispatch.h"
#include "plugin_api.h"
#include "server/http_request.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return qs::load_own_plugin_set(); }

QS_PLUGIN_EXPORT void on_unload_plugin() { qs::unload_own_plugin_set(); }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/bookmark"; }

QS_PLUGIN_EXPORT const char* get_handled_content(int i) { return i == 0 ? "Bookmarks" : nullptr; }

QS_PLUGIN_EXPORT const char* get_description_text(int i) { return i == 0 ? "Signets" : nullptr; }

QS_PLUGIN_EXPORT const char* get_plugin_url(int) { return "/bookmark?action=list"; }

QS_PLUGIN_EXPORT const char* get_icon_url(int) { return "$skin/images/bookmarks.gif"; }

QS_PLUGIN_EXPORT int get_page_kind(const char* uri) { return int(qs::marks::bookmark_page_kind(uri ? uri : "")); }

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) { qs::marks::handle_bookmark_request(*request); }

QS_PLUGIN_EXPORT char* handle_content(const char* tag, const char* page_uri) {
    return qs::copy_to_new_buffer(qs::marks::render_bookmarks_tag(tag ? tag : ""));
}

QS_PLUGIN_EXPORT void free_memory(char* buffer) { qs::release_buffer(buffer); }
