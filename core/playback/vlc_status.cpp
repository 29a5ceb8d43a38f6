/*
 * Reads VLC's state from the pages of its HTTP interface. Each fetch asks for one page through
 * fetch_vlc_page and gives it three seconds. read_vlc_status takes each value out of status.html
 * with vlc_page_value, which cuts the text between a tag pair and then undoes the page's escapes.
 * The five-string overload calls the struct form and moves the first five values out.
 */
#include "playback/vlc_status.h"

#include "playback/vlc_link.h"
#include "util/text.h"

namespace qs {

namespace {

// The page wait passed to fetch_vlc_page, in seconds, for each of the three pages.
constexpr int page_timeout_seconds = 3;

struct page_escape {
    std::string_view entity;
    char character;
};
constexpr page_escape page_escapes[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&#13;", '\r'}, {"&#10;", '\n'},
};

// Copies left to right; at each '&' it tries the table's entities in order and copies any other
// character as it is. The output is never scanned again, so "&amp;lt;" becomes "&lt;" rather than
// "<", and a lone "&" or an unknown entity stays as written.
std::string unescape_page_value(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&')
            for (const page_escape& e : page_escapes)
                if (text.substr(i, e.entity.size()) == e.entity) {
                    value += e.character;
                    i += e.entity.size();
                    replaced = true;
                    break;
                }
        if (!replaced) value += text[i++];
    }
    return value;
}

}  // namespace

std::string vlc_page_value(std::string_view page, std::string_view tag) {
    const std::string name(tag);
    return unescape_page_value(text_between(page, "<" + name + ">", "</" + name + ">"));
}

std::string fetch_vlc_status() { return fetch_vlc_page("status.html", page_timeout_seconds); }
std::string fetch_vlc_position() { return fetch_vlc_page("position.html", page_timeout_seconds); }
std::string fetch_vlc_playlist() { return fetch_vlc_page("playlist.html", page_timeout_seconds); }

bool read_vlc_status(vlc_status_values& values) {
    std::string page = fetch_vlc_status();
    if (page.empty()) return false;
    values.media = vlc_page_value(page, "media");
    values.uri = vlc_page_value(page, "uri");
    values.state = vlc_page_value(page, "Lecture en cours");
    values.length = vlc_page_value(page, "length");
    values.time = vlc_page_value(page, "time");
    values.artist = vlc_page_value(page, "artist");
    values.title = vlc_page_value(page, "title");
    values.unreadable = vlc_page_value(page, "unreadable");
    return true;
}

bool read_vlc_status(std::string& media, std::string& uri, std::string& state, std::string& length,
                     std::string& time) {
    vlc_status_values values;
    if (!read_vlc_status(values)) return false;
    // values is a local, so moving its strings out leaves nothing that is read later.
    media = std::move(values.media);
    uri = std::move(values.uri);
    state = std::move(values.state);
    length = std::move(values.length);
    time = std::move(values.time);
    return true;
}

}  // namespace qs
