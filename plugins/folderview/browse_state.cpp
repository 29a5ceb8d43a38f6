/*
 * Holds the server-wide browse position and turns each /list request into the URI it is
 * re-dispatched to. read_list_query keeps only the first key=value pair, undecoded.
 * list_request_target maps that pair, under position_lock, to the list or home template, or to a
 * held numbered link. Following a numbered link clears the whole set of links. list_page_kind uses
 * the same parse to mark numkey pages.
 */
#include "browse_state.h"

#include "base/decimal.h"
#include "base/paths.h"
#include "platform/drives.h"
#include "platform/special_folders.h"
#include "util/url.h"

namespace qs::folderview {

std::mutex position_lock;
browse_position position;

namespace {

// The skin's way in before any folder was listed: "~" opens the home folder
// of the user the server runs as, or "/" when that is no folder.
std::string home_folder_value() {
    std::string home = get_home_folder();
    // Falling back to "/" also keeps the back() call below off an empty string.
    if (home.empty() || classify_path(home) != path_folder) home = "/";
    if (home.back() != '/') home += '/';
    return url_encode(home);
}

}  // namespace

bool is_top_folder(const std::string& path) { return path.empty() || is_drive_root(path); }

list_query read_list_query(std::string_view uri) {
    size_t question = uri.find('?');
    std::string_view query = question == std::string_view::npos ? std::string_view() : uri.substr(question + 1);
    size_t equals = query.find('=');
    return {std::string(query.substr(0, equals)),
            equals == std::string_view::npos ? std::string() : std::string(query.substr(equals + 1))};
}

page_kind list_page_kind(std::string_view uri) {
    return read_list_query(uri).key == "numkey" ? page_kind::follows_held_link : page_kind::plain;
}

std::string list_request_target(const std::string& uri, const std::string& referer) {
    auto [key, value] = read_list_query(uri);

    std::lock_guard lock(position_lock);
    if (key.empty() || key == "path") {
        // "~", raw or percent-encoded, becomes the encoded home folder, so it matches the other
        // undecoded path values.
        if (value == home_folder_marker || value == "%7E" || value == "%7e") value = home_folder_value();
        // An empty path re-lists the current folder through SetPath's empty case; with nothing
        // listed yet it goes home.
        if (!value.empty() || !position.current_path.empty()) return "/skin/list.tpl?path=" + value;
        return "/skin/home.tpl";
    }
    // "prev" and "prev=" both page back, like the action of that name.
    if ((key == "prev" || key == "next") && value.empty()) {
        value = key;
        key = "action";
    }
    if (key == "action") {
        if (value == "up" && is_top_folder(position.current_path)) {
            position.current_path.clear();
            return "/skin/home.tpl";
        }
        return "/skin/list.tpl?path=" + value;
    }
    if (key == "numkey") {
        int n = decimal_int(value);
        // With no numbered links held, a digit pressed on a list page jumps to page n-1: numkey=3
        // from list.tpl gives path=goto&page=2.
        if (position.num_keys.empty() && (referer.find("list.tpl") != std::string::npos ||
                                          referer.find("/list") != std::string::npos))
            return "/skin/list.tpl?path=goto&page=" + std::to_string(n - 1);
        // An out-of-range index or an empty link answers 404.
        if (n < 0 || size_t(n) >= position.num_keys.size()) return {};
        std::string link = position.num_keys[n];
        if (link.empty()) return {};
        // Clearing the links means a second digit cannot reuse a link once it has been followed.
        position.num_keys.clear();
        return link;
    }
    return {};
}

}  // namespace qs::folderview
