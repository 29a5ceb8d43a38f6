#include "folder_tags.h"

#include <unistd.h>

#include <vector>

#include "base/decimal.h"
#include "browse_state.h"
#include "listing_pages.h"
#include "pages/page_tokens.h"
#include "pages/plugin_host.h"
#include "playback/media_kinds.h"
#include "util/favorites.h"
#include "util/skin.h"
#include "util/url.h"

namespace qs::folderview {

namespace {

bool is_folder_name(const std::string& name) { return !name.empty() && name.back() == '/'; }

// Position of the byte that starts the count-th UTF-8 character (size when
// the text has fewer).
size_t utf8_offset(const std::string& text, int count) {
    size_t pos = 0;
    for (int n = 0; n < count && pos < text.size(); ++n) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return pos;
}

int utf8_length(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string with_icon(std::string text, const std::string& icon) {
    replace_all(text, "$Icon", icon);
    return text;
}

std::string skin_icon(std::string icon) {
    replace_skin_marker(icon, "/");
    return icon;
}

// The parent of a folder path: trailing slashes stripped, cut after the last
// '/' that remains (the text stays whole when none remains).
std::string parent_folder(std::string path) {
    strip_trailing_slashes(path);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.erase(slash + 1);
    return path;
}

}  // namespace

std::string shorten_name(const std::string& name, int max_size) {
    if (utf8_length(name) <= max_size) return name;
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    int keep = max_size - utf8_length(ext) - 3;
    if (keep < 0) keep = 0;
    return name.substr(0, utf8_offset(name, keep)) + "..." + ext;
}

std::string folder_tag_renderer::attribute(std::string_view name) const {
    return textmap_get(attributes, name);
}

std::string folder_tag_renderer::home_link() const { return favorite_link(home_url); }

void folder_tag_renderer::render_folder_tag() {
    attributes.clear();
    parse_content_attributes(tag_text, attributes);
    std::string type = attribute("Type");
    if (type == "DirList") {
        render_dir_list();  // takes the lock itself, after reading the folder
        return;
    }
    std::lock_guard lock(position_lock);
    if (type == "SetPath") {
        render_set_path();
    } else if (type == "Location") {
        output = html_escape(printable_text(position.requested_path));
    } else if (type == "PageCount") {
        output = attribute("PagesPrefix") + std::to_string(position.current_page + 1);
        if (attribute("PageTotal") == "1")
            output += attribute("PagesSeparator") + std::to_string(position.last_page + 1);
        output += attribute("PagesSuffix");
    } else if (type == "Favorites") {
        render_favorites();
    }
}

// Path is decoded once: the template put "$HTTP_path" in with '%', quotes
// and the like encoded, so any folder name comes back whole.
void folder_tag_renderer::render_set_path() {
    std::string path = attribute("Path");
    percent_decode(path);
    if (path.empty()) {
        position.requested_path = position.current_path;
    } else if (path == "up") {
        position.current_page = 0;
        position.requested_path = position.current_path;
        if (is_top_folder(position.requested_path)) {
            output = "<meta http-equiv=\"refresh\" content=\"0;url=" + home_link() + "\">\n";
        } else {
            position.requested_path = parent_folder(position.requested_path);
        }
    } else if (path == "prev" || path == "next" || path == "goto") {
        position.requested_path = position.current_path;
        if (path == "prev")
            --position.current_page;
        else if (path == "next")
            ++position.current_page;
        else
            position.current_page = decimal_int(attribute("Page"));
    } else {
        position.requested_path = path;
        position.current_page = 0;
    }
}

// The folder is read with the lock released: a slow folder must not hold
// every /list and /play behind it. When another page moved the position
// meanwhile, the folder it now names is read instead.
void folder_tag_renderer::render_dir_list() {
    std::string home = attribute("HomeUrl");
    if (!home.empty()) home_url = make_favorite_link(home);
    bool with_files = attribute("Files") != "0";
    std::unique_lock lock(position_lock);
    folder_listing listing;
    for (std::string requested = position.requested_path; !requested.empty();
         requested = position.requested_path) {
        lock.unlock();
        listing = read_folder_listing(requested, with_files);
        lock.lock();
        if (position.requested_path == requested) break;
    }
    if (position.requested_path.empty()) {
        output =
            "<tr><td align=center>&nbsp;<br>&nbsp;<br>&nbsp;<br>Chemin invalide. Redirection vers la "
            "page d'accueil en cours.<br>&nbsp;<br>&nbsp;<br>&nbsp;<br></td></tr>"
            "<meta http-equiv=\"refresh\" content=\"2;url=" + home_link() + "\">\n";
        return;
    }
    const std::string& requested = position.requested_path;
    if (position.current_path.compare(0, requested.size(), requested) == 0)
        focus_name = position.current_path.substr(requested.size());
    position.current_path = requested;
    position.num_keys.clear();
    if (!listing.is_folder) return;
    ensure_trailing_slash(position.requested_path);
    // A folder this server's user may not read lists as empty: say so.
    if (listing.entries.empty() && ::access(position.requested_path.c_str(), R_OK | X_OK) != 0) {
        render_unreadable_folder(listing.drive_root);
        return;
    }
    render_dir_listing(std::move(listing));
}

// The page says the folder cannot be read, in a row of the skin's own shape,
// and keeps the way up (home from a drive root) as its first link.
void folder_tag_renderer::render_unreadable_folder(bool drive_root) {
    position.last_page = 0;
    position.current_page = 0;
    std::string prefix = with_icon(attribute("ItemPrefix"), "");
    std::string suffix = with_icon(attribute("ItemSuffix"), "");
    replace_all(prefix, "$Index", "&nbsp;");
    replace_all(suffix, "$Index", "&nbsp;");
    output += prefix + "Dossier illisible<br>" + html_escape(position.requested_path) + suffix + "\n";
    int index = attribute("NumIndexes") == "1" ? 0 : -1;
    dir_list up;
    up.emplace_back(drive_root ? home_url : std::string("../"), path_folder);
    render_dir_item(up, 0, 1, index);
}

void folder_tag_renderer::render_dir_listing(folder_listing listing) {
    const std::string& folder = position.requested_path;
    int index = attribute("NumIndexes") == "1" ? 0 : -1;
    // A missing PageSize shows the whole folder on one page, like "0".
    page_layout layout;
    layout.page_size = decimal_int(attribute("PageSize"));
    if (layout.page_size <= 0)
        layout.page_size = 1000000;
    else
        layout.up_on_each_page = attribute("UpOnEachPage") == "1";
    layout.drive_root = listing.drive_root;
    layout.home_link_entry = home_url;

    listing_pages pages = lay_out_pages(std::move(listing.entries), layout, focus_name);
    position.last_page = pages.last_page;
    position.current_page = page_to_show(position.current_page, pages);
    size_t count = size_t(layout.page_size);
    size_t start = size_t(position.current_page) * count;

    std::string prefix_text = attribute("ItemPrefix");
    std::string suffix_text = attribute("ItemSuffix");
    if (attribute("Slideshow") == "1" && listing.image_count >= 2) {
        std::string icon = skin_icon(attribute("SlideshowIcon"));
        std::string prefix = with_icon(prefix_text, icon);
        std::string suffix = with_icon(suffix_text, icon);
        replace_all(prefix, "$Index", "");
        replace_all(suffix, "$Index", "");
        output += prefix + "<a href=\"/slideshow?" + url_encode(folder) + "\">" +
                  attribute("SlideshowText") + "</a>" + suffix;
    }

    render_dir_item(pages.entries, start, count, index);

    if (attribute("Navigation") == "1" && position.last_page != 0) {
        if (std::string rel = attribute("PrevButton"); !rel.empty())
            output += "<link rel=\"" + rel + "\" href=\"/list?prev\">";
        if (std::string rel = attribute("NextButton"); !rel.empty())
            output += "<link rel=\"" + rel + "\" href=\"/list?next\">";
        std::string prefix = with_icon(prefix_text, "");
        std::string suffix = with_icon(suffix_text, "");
        replace_all(prefix, "$Index", "&nbsp;");
        replace_all(suffix, "$Index", "&nbsp;");
        output += prefix + "&nbsp;<br>Page " + std::to_string(position.current_page + 1) + "/" +
                  std::to_string(position.last_page + 1) + "<a href=list?prev><img src=" +
                  skin_icon(attribute("PrevIcon")) + ">&nbsp;" + attribute("PrevText") + "</a> / " +
                  "<a href=list?next><img src=" + skin_icon(attribute("NextIcon")) + ">&nbsp;" +
                  attribute("NextText") + "</a>" + suffix;
    }
}

void folder_tag_renderer::render_dir_item(const dir_list& listing, size_t start, size_t count,
                                          int& index) {
    std::string folder_url = attribute("FolderUrl");
    std::string file_url = attribute("FileUrl");
    bool allow_plugins = attribute("AllowPlugins") == "1";
    std::string item_prefix = attribute("ItemPrefix");
    std::string item_suffix = attribute("ItemSuffix");
    struct kind_text {
        std::string prefix, suffix;
    };
    auto kind = [&](const char* icon_name) {
        std::string icon = attribute(icon_name);
        return kind_text{with_icon(item_prefix, icon), with_icon(item_suffix, icon)};
    };
    const kind_text parent = kind("ParentIcon"), folder = kind("FolderIcon"),
                    playlist = kind("PlaylistIcon"), video = kind("VideoIcon"), audio = kind("AudioIcon"),
                    image = kind("ImageIcon");

    std::vector<std::pair<std::string, plugin_entry>> plugins;
    if (allow_plugins) plugins = the_plugin_host.snapshot();

    for (size_t i = start; i < listing.size() && i - start < count; ++i) {
        const std::string& name = listing[i].name;
        bool is_folder = is_folder_name(name);
        std::string link;
        const kind_text* chosen = nullptr;
        kind_text from_plugin;
        bool plugin_link = false;

        plugin_entry found;
        if (allow_plugins && the_plugin_host.find_plugin_for_file(name, is_folder, found)) {
            for (const auto& [key, entry] : plugins) {
                if (entry.module != found.module || !found.get_file_icon) continue;
                plugin_link = true;
                link = key + "?";
                const char* given = found.get_file_icon(name.c_str());
                std::string icon = skin_icon(given ? given : "");
                if (!icon.empty()) {
                    from_plugin = {with_icon(item_prefix, icon), with_icon(item_suffix, icon)};
                    chosen = &from_plugin;
                }
                break;
            }
        }
        if (!plugin_link) link = listing[i].type == path_folder ? folder_url : file_url;

        if (item_prefix.empty()) {
            chosen = nullptr;
        } else if (!chosen) {
            if (name == "../" || name == home_url)
                chosen = &parent;
            else if (is_folder)
                chosen = &folder;
            else if (media_kind k = get_media_kind(name); k == media_video)
                chosen = &video;
            else if (k == media_audio)
                chosen = &audio;
            else if (k == media_image)
                chosen = &image;
            else if (is_playlist_file(name))
                chosen = &playlist;
        }
        write_dir_link(name, std::move(link), chosen ? chosen->prefix : std::string(),
                       chosen ? chosen->suffix : std::string(), index);
    }
}

void folder_tag_renderer::write_dir_link(std::string name, std::string link, std::string prefix,
                                         std::string suffix, int& index) {
    std::string number = index == -1 ? std::string() : std::to_string(index);
    if (!prefix.empty()) {
        replace_all(prefix, "$Index", number);
        output += prefix;
    }
    output += "<a ";
    if ((index == 0 && focus_name.empty()) || name == focus_name) output += "focused ";
    output += "href=\"";
    if (name == home_url) {
        link = home_link();
        name = "../";
    } else {
        std::string full = name == "../" ? parent_folder(position.requested_path)
                                         : position.requested_path + name;
        link += url_encode(full);
    }
    output += html_escape(link) + "\">";
    // A missing MaxSize keeps names whole. A name may hold any byte: line
    // ends, control characters and what is not UTF-8 are shown as \xHH.
    int max_size = decimal_int(attribute("MaxSize"));
    std::string shown = printable_text(name);
    output += html_escape(max_size < 0 ? shown : shorten_name(shown, max_size)) + "</a>";
    if (!suffix.empty()) {
        replace_all(suffix, "$Index", number);
        output += suffix;
    }
    if (index != -1) {
        ++index;
        position.num_keys.push_back(link);
    }
    output += "\n";
}

void folder_tag_renderer::render_favorites() {
    position.num_keys.clear();
    int index = -1;
    if (attribute("NumIndexes") == "1") {
        index = 1;
        position.num_keys.push_back(home_link());
    }
    // The digits the skin's page leaves to the favourites end at LastIndex
    // (9, the last digit, when it names none): the favourites after it get
    // no number, which would be another link's.
    const int last_index = attribute("LastIndex").empty() ? 9 : decimal_int(attribute("LastIndex"));
    int cols = decimal_int(attribute("FavoritesColumns"));
    if (cols < 1) cols = 1;
    output += "<table>";

    favorite_list favorites;
    load_favorites(favorites);
    // A ready link the box would follow (and a digit key redirect to) must
    // stay on this server; the file may have been edited from the box.
    std::erase_if(favorites,
                  [](const favorite_entry& favorite) { return !favorite_stays_on_this_server(favorite.path); });
    if (favorites.empty() && !attribute("EmptyEditLink").empty())
        favorites.push_back({attribute("EmptyEditLink"), make_favorite_link("/favedit"), ""});

    std::string folder_url = attribute("FolderUrl");
    std::string file_url = attribute("FileUrl");
    for (size_t i = 0; i < favorites.size(); ++i) {
        const favorite_entry& favorite = favorites[i];
        if (i % cols == 0) output += "<tr>";
        std::string path = favorite.path;
        replace_all(path, "\\", "/");
        strip_trailing_slashes(path);
        output += "<td>";
        if (!favorite.image.empty()) output += "<img src=\"" + html_escape(favorite.image) + "\">";
        output += "<a ";
        if (i == 0) output += "focused ";
        output += "href=\"";
        std::string link = favorite_link(path);
        // A numbered link is kept for later, by whoever sends /list?numkey: it
        // never holds a live token (a power page then asks again).
        std::string numbered = without_token_field(link);
        if (!is_favorite_link(path))
            link = numbered = (classify_path(path) == path_folder ? folder_url : file_url) + url_encode(path);
        else
            replace_token_marker(link);  // a plug-in page that acts on GET (power), as on the extras page
        output += html_escape(link) + "\">";
        if (index != -1 && index <= last_index) {
            output += attribute("IndexPrefix") + std::to_string(index) + attribute("IndexSuffix");
            ++index;
            position.num_keys.push_back(numbered);
        }
        // Titles may come from the box (the favourites editor), and hold a
        // file name's bytes: shown readably, escaped.
        output += html_escape(printable_text(favorite.title)) + "</a></td>\n";
        if (int(i % cols) == cols - 1) output += "</tr>";
    }
    if (!favorites.empty() && int((favorites.size() - 1) % cols) != cols - 1) output += "</tr>";
    output += "</table>";
}

}  // namespace qs::folderview
