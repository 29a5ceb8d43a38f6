#pragma once
// The Bookmarks content tag: the bookmarks (all of them, or those of the
// media VLC plays) with links that play or seek to them and delete them.
#include <string>

namespace qs::marks {

// The HTML of one tag; a Type other than "Bookmarks" gives "".
std::string render_bookmarks_tag(const std::string& tag);

}  // namespace qs::marks
