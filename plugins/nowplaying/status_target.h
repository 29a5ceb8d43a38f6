#pragma once
// The remembered pages of /status and the choice between them.
#include <string>

namespace qs::nowplaying {

// Whether a remembered URL may be used: a page of this server that changes
// nothing (is_page_to_return_to) and does not lead back to /status itself.
bool is_allowed_status_url(const std::string& url);

// Remembers the query's NoMediaUrl and StatusUrl (the allowed, non-empty
// ones) and returns the page to show: StatusUrl when something plays or
// there is a play's failure to tell, NoMediaUrl otherwise (the remembered
// values when the query gives none).
std::string status_target(const std::string& uri, bool playing);

// What VLC plays now, read at each call.
struct playback_snapshot {
    std::string media, mrl, state, length_text, time_text;
    std::string artist, title;  // a song's own tags
    std::string unreadable;  // when nothing plays, what VLC stopped on without reading it
    int length = -1;  // seconds, -1 when unknown
    int time = -1;
    bool read = false;  // VLC answered
    // Something of ours plays (not the background picture).
    bool playing() const;
    // What the status page shows: something plays, or VLC stopped on what
    // it was given without reading it.
    bool has_status() const { return playing() || !unreadable.empty(); }
};
playback_snapshot read_playback();

// The HTML of one Status, Progress, Seek, SetBookmark or LyricsLink tag.
std::string render_status_tag(const std::string& tag, const std::string& page_uri,
                              const playback_snapshot& now);

}  // namespace qs::nowplaying
