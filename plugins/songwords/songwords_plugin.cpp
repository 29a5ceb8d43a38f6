// Song lyrics on the box: the Lyrics tag, and /lyrics, which shows the lyrics
// of an artist's song (or of one entry chosen from a list of results) inside
// the skin's blank page.
#include "base/textmap.h"
#include "lyrics_search.h"
#include "pages/plugin_dispatch.h"
#include "pages/template_engine.h"
#include "plugin_api.h"
#include "server/http_request.h"
#include "util/handlers.h"
#include "util/skin.h"
#include "util/url.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handler_path() { return "/lyrics"; }

// Shows another site's content: a request from it proves nothing.
QS_PLUGIN_EXPORT int get_page_kind(const char*) { return int(qs::page_kind::shows_outside_content); }

QS_PLUGIN_EXPORT const char* get_handled_content(int i) { return i == 0 ? "Lyrics" : nullptr; }

QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
    qs::textmap query;
    qs::parse_query_string(request->uri, query);
    request->begin_html_page();
    qs::begin_template_page(*request, qs::get_best_template_file("blank.tpl", ""), true);
    std::string entry_id = qs::textmap_get(query, "hid");
    request->output->put(entry_id.empty()
                             ? qs::songwords::search_lyrics(qs::textmap_get(query, "artist"),
                                                            qs::textmap_get(query, "song"))
                             : qs::songwords::show_entry_lyrics(entry_id));
    qs::render_to_content_tag(*request);
    request->finish_response();
}

QS_PLUGIN_EXPORT char* handle_content(const char* tag, const char* page_uri) {
    return qs::copy_to_new_buffer(qs::songwords::render_lyrics_tag(tag ? tag : ""));
}

QS_PLUGIN_EXPORT void free_memory(char* buffer) { qs::release_buffer(buffer); }

QS_PLUGIN_EXPORT void do_not_list_in_extras() {}
