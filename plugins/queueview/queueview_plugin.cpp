// The Playlist tag: the list of what VLC is playing, each item a numbered
// link that plays it, the playing one focused.
#include "pages/plugin_dispatch.h"
#include "playlist_tag.h"
#include "plugin_api.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }

QS_PLUGIN_EXPORT const char* get_handled_content(int i) { return i == 0 ? "Playlist" : nullptr; }

QS_PLUGIN_EXPORT char* handle_content(const char* tag, const char*) {
    return qs::copy_to_new_buffer(qs::queueview::render_playlist_tag(tag ? tag : ""));
}

QS_PLUGIN_EXPORT void free_memory(char* buffer) { qs::release_buffer(buffer); }

QS_PLUGIN_EXPORT void do_not_list_in_extras() {}
