#include "favedit_tags.h"

#include "util/favorites.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::pinedit {

namespace {

// Titles and image addresses may come from the box: escaped, the address
// quoted, so none of them can add markup to the page.
std::string favorites_editor(const tag_attributes& attributes) {
    auto attribute = [&attributes](const char* name) { return textmap_get(attributes, name); };
    favorite_list favorites;
    load_favorites(favorites);
    if (favorites.empty()) return attribute("EmptyText");
    std::string out = "<table>";
    for (size_t i = 0; i < favorites.size(); ++i) {
        const favorite_entry& favorite = favorites[i];
        std::string id = std::to_string(i);
        out += "<tr><td width=35>";
        if (!favorite.image.empty()) out += "<img src=\"" + html_escape(favorite.image) + "\">";
        out += "</td><td>" + html_escape(favorite.title) + "</td><td width=" + attribute("SymbolsWidth") + ">";
        out += "<a href=/favedit/delete?id=" + id + ">" + attribute("DeleteText") + "</a>";
        out += "<a href=/favedit/move?dir=up&id=" + id + ">" + attribute("UpText") + "</a>";
        out += "<a href=/favedit/move?dir=down&id=" + id + ">" + attribute("DownText") + "</a>";
        out += "</td></tr>\n";
    }
    return out + "</table>";
}

// What the folder browser's SetPath reads as a move, not as a folder: a page
// reached through them names no folder to add.
bool is_browsing_word(const std::string& path) {
    return path.empty() || path == "up" || path == "prev" || path == "next" || path == "goto";
}

// Path comes from "$HTTP_path", which the template engine hands over with
// unsafe bytes percent-encoded: decoded once.
std::string add_fav_path(const tag_attributes& attributes) {
    std::string path = textmap_get(attributes, "Path");
    percent_decode(path);
    if (is_browsing_word(path)) return "";
    return "<a href=/favedit/add_folder?add_path=" + url_encode(path) + ">" + textmap_get(attributes, "AddText") +
           " " + html_escape(path) + "</a>";
}

}  // namespace

std::string render_favedit_tag(const std::string& tag) {
    tag_attributes attributes;
    parse_content_attributes(tag, attributes);
    std::string type = textmap_get(attributes, "Type");
    if (type == "FavoritesEditor") return favorites_editor(attributes);
    if (type == "AddFavPath") return add_fav_path(attributes);
    return "";
}

}  // namespace qs::pinedit
