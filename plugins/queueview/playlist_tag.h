#pragma once
// The Playlist tag: what VLC's playlist holds, one numbered link per item
// that plays it through /tools/play_item, the playing item focused, audio CD
// tracks named from the CD database and DVD chapters by their number.
#include <string>

namespace qs::queueview {

// The tag's HTML, from VLC's position and playlist pages read now; "" for a
// tag whose Type is not exactly "Playlist".
std::string render_playlist_tag(const std::string& tag);

}  // namespace qs::queueview
