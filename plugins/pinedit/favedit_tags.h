#pragma once
// The favourites editor's content tags: FavoritesEditor (the favourites with
// their delete and move links) and AddFavPath (the link that adds the folder
// being browsed).
#include <string>

namespace qs::pinedit {

// The HTML of one tag; a Type this library does not render gives "".
std::string render_favedit_tag(const std::string& tag);

}  // namespace qs::pinedit
