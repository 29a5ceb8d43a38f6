/*
 * Renders the Bookmarks content tag as HTML from the tag's attributes and the entries
 * read_bookmarks returns. With ForCurrentMedia set to 1 it keeps only the bookmarks of the URI VLC
 * reports, each with a seek link. Otherwise it lists every complete bookmark with its file name
 * and a play link.
 */
#include "bookmarks_tag.h"

#include "base/decimal.h"
#include "base/files.h"
#include "bookmarks_file.h"
#include "playback/vlc_status.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::marks {

namespace {

// Only the URI is kept; when it comes back empty, as with a silent VLC in the tests, no bookmark
// is filtered out.
std::string current_media_uri() {
    std::string media, uri, state, length, time;
    read_vlc_status(media, uri, state, length, time);
    return uri;
}

}  // namespace

std::string render_bookmarks_tag(const std::string& tag) {
    tag_attributes attributes;
    parse_content_attributes(tag, attributes);
    auto attribute = [&attributes](const char* name) { return textmap_get(attributes, name); };
    if (attribute("Type") != "Bookmarks") return "";

    const bool for_current_media = attribute("ForCurrentMedia") == "1";
    const std::string current_uri = for_current_media ? current_media_uri() : std::string();
    const std::string item_prefix = attribute("ItemPrefix"), item_suffix = attribute("ItemSuffix");
    const std::string play_text = attribute("PlayText"), delete_text = attribute("DeleteText");
    auto item = [&](const std::string& text) { return item_prefix + text + item_suffix; };

    std::string out;
    bool shown = false;
    for (const bookmark_entry& bookmark : read_bookmarks()) {
        // An entry lacking its file or its time is skipped, and counts neither for Header nor
        // against NoBookmarkText.
        if (bookmark.file.empty() || bookmark.time.empty()) continue;
        if (!current_uri.empty() && bookmark.file != current_uri) continue;
        if (!shown) out += attribute("Header");
        shown = true;
        // The file's values may hold anything: escaped in text, encoded in links.
        const std::string time = url_encode(bookmark.time);
        out += attribute("BookmarkPrefix");
        if (!for_current_media) out += item(html_escape(printable_text(get_last_path_component(bookmark.file))));
        // The stored seconds become h:mm:ss: 3725 gives 1:02:05.
        out += item(format_duration(decimal_int(bookmark.time)));
        if (!play_text.empty()) {
            std::string link = for_current_media
                                   ? "<a href=/seek?position=1&second=" + time + ">"
                                   : "<a href=/tools/play_media_file?file=" + url_encode(bookmark.file) +
                                         "&time=" + time + ">";
            out += item(link + play_text + "</a>");
        }
        if (!delete_text.empty())
            out += item("<a href=/bookmark?action=delete&id=" + url_encode(bookmark.id) +
                        "&backurl=" + attribute("DeleteBackUrl") + ">" + delete_text + "</a>");
        out += attribute("BookmarkSuffix");
    }
    // When no bookmark was shown, NoBookmarkText replaces both Header and Footer.
    return out + attribute(shown ? "Footer" : "NoBookmarkText");
}

}  // namespace qs::marks
