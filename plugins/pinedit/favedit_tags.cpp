#include "favedit_tags.h"

#include <dlfcn.h>

#include "pages/plugin_host.h"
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
        out += "</td><td>" + html_escape(printable_text(favorite.title)) + "</td><td width=" + attribute("SymbolsWidth") +
               ">";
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

// The folder the folder browser shows (its SetPath came first on the page),
// "" when it is not loaded.
std::string folder_shown_by_browser() {
    for (const auto& [key, entry] : the_plugin_host.snapshot()) {
        if (key != "/list") continue;
        using shown_folder_fn = char*();
        auto* shown = reinterpret_cast<shown_folder_fn*>(::dlsym(entry.module, "get_shown_folder"));
        if (!shown || !entry.free_memory) return "";
        char* text = shown();
        std::string folder = text ? text : "";
        entry.free_memory(text);
        return folder;
    }
    return "";
}

// Path comes from "$HTTP_path", which the template engine hands over with
// unsafe bytes percent-encoded: decoded once. A page reached by paging names
// the folder it shows through the folder browser.
std::string add_fav_path(const tag_attributes& attributes) {
    std::string path = textmap_get(attributes, "Path");
    percent_decode(path);
    if (is_browsing_word(path)) path = folder_shown_by_browser();
    if (path.empty()) return "";
    return "<a href=/favedit/add_folder?add_path=" + url_encode(path) + ">" + textmap_get(attributes, "AddText") +
           " " + html_escape(printable_text(path)) + "</a>";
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
