/*
 * Builds the Playlist tag's HTML from VLC's position and playlist pages, fetched on each call.
 * Each line ending in a line feed is one item, and a line with an empty media is skipped. Each
 * shown item becomes a numbered link to /tools/play_item that carries the back URL, and the first
 * shown item also names the heading.
 */
#include "playlist_tag.h"

#include "cd_track_names.h"
#include "platform/disc_address.h"
#include "playback/disc_names.h"
#include "playback/vlc_status.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::queueview {

namespace {

// Used when the tag has no BackUrl, or an empty one.
constexpr const char* default_back_url = "/skin/playlist.tpl";

struct playlist_item {
    std::string id, media, uri;
};

// One line of our playlist page: "<id>..</id><media>..</media><uri>..</uri>".
playlist_item read_item(std::string_view line) {
    return {vlc_page_value(line, "id"), vlc_page_value(line, "media"), vlc_page_value(line, "uri")};
}

}  // namespace

std::string render_playlist_tag(const std::string& tag) {
    tag_attributes attributes;
    parse_content_attributes(tag, attributes);
    if (textmap_get(attributes, "Type") != "Playlist") return "";
    std::string back_url = textmap_get(attributes, "BackUrl");
    if (back_url.empty()) back_url = default_back_url;

    const std::string current = text_between(fetch_vlc_position(), "<current>", "</current>");
    const std::string page = fetch_vlc_playlist();
    std::string heading = "Playlist";
    std::string out;
    int number = 1;
    cd_track_namer cd_names;
    // Every line ends with a line feed; a last piece without one is cut short.
    for (size_t start = 0, end; (end = page.find('\n', start)) != std::string::npos; start = end + 1) {
        playlist_item item = read_item(std::string_view(page).substr(start, end - start));
        if (item.media.empty()) continue;
        std::string album;
        disc_address dvd;
        // number counts only shown items, so 1 means the first item with a media, and only it sets
        // the heading.
        if (cd_names.name_track(item.uri, album, item.media)) {
            if (number == 1) heading = album;
        } else if (parse_dvd_address(item.uri, dvd)) {
            if (number == 1) heading = dvd_display_name(dvd.path);
            // Chapter 0 keeps the media name VLC gave.
            if (dvd.chapter > 0) item.media = "Chapitre " + std::to_string(dvd.chapter);
        }
        // Written before the first item only, so an empty playlist gets no heading.
        if (number == 1) out += "<p>" + html_escape(printable_text(heading)) + "<br>&nbsp;</p>";
        const std::string n = std::to_string(number);
        // Only items 1 to 9 get a tvid, so item 10 gets none; the item whose id matches VLC's
        // current one is focused.
        out += "&nbsp;&nbsp;" + n + ". <a href=\"/tools/play_item?item=" + url_encode(item.id) + "&backurl=" +
               url_encode(back_url) + "\"" + (number <= 9 ? " tvid=" + n : "") +
               (item.id == current ? " focused" : "") + ">" + html_escape(printable_text(item.media)) + "</a><br>\n";
        ++number;
    }
    // number still at 1 means no line had a media.
    if (number == 1) out += "La playlist est vide.";
    return out;
}

}  // namespace qs::queueview
