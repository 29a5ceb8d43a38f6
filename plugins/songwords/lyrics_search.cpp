/*
 * Lyrics are scraped from the configured site's HTML. search_lyrics tries an exact search, then a
 * loose one when the page holds no result link, and read_search_results takes an id and title from
 * each link. One result goes straight to show_entry_lyrics, while several become /lyrics?hid=
 * links with escaped titles. show_entry_lyrics cuts the text between fixed font markers and
 * filters it.
 */
#include "lyrics_search.h"

#include <cctype>

#include "util/outside_fetch.h"
#include "util/outside_html.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::songwords {

namespace {

constexpr std::string_view result_link_start = "<a href=\"/listlyrics.php";
constexpr std::string_view lyrics_start = "<font face=\"Trebuchet MS, Verdana, Arial\" size=-1>";
constexpr std::string_view lyrics_end = "</font>";

// Loose sets both artistmode and songmode to 1, exact both to 0; the album is always left empty.
std::string search_url(const std::string& artist, const std::string& song, bool loose) {
    const char* mode = loose ? "1" : "0";
    return service_base_url("LyricsUrl") + "/advanced.php?artistmode=" + mode +
           "&artist=" + url_encode_component(artist) + "&albummode=0&album=&songmode=" + mode +
           "&song=" + url_encode_component(song) + "&mode=0";
}

// Whether the text at `at` ("&...") is a character reference.
bool is_character_reference(std::string_view text, size_t at) {
    // Accepts &name;, &#digits; and &#xhex; when at least one alphanumeric precedes the semicolon:
    // "&amp;" and "&#x41;" pass, while "&;" and "&#x;" do not.
    size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) ++i;
    }
    size_t first = i;
    while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
    return i > first && i < text.size() && text[i] == ';';
}

// A title is the site's HTML text: its character references stay as they
// are, and nothing in it can open a tag or leave an attribute.
std::string escape_title(std::string_view title) {
    std::string out;
    for (size_t i = 0; i < title.size(); ++i) {
        char c = title[i];
        // "&amp;" stays as it is rather than becoming "&amp;amp;", while the bare "&" in "R&B" (no
        // semicolon follows) becomes "&amp;".
        if (c == '&' && !is_character_reference(title, i)) out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

std::vector<search_result> read_search_results(std::string_view page) {
    std::vector<search_result> results;
    size_t begin = page.find(result_link_start);
    while (begin != std::string_view::npos) {
        size_t end = page.find("</a>", begin);
        if (end == std::string_view::npos) break;
        std::string_view link = page.substr(begin, end - begin);
        size_t id_start = link.find("hid=");
        // A link without hid=, or without the closing quote after it, is skipped; the id lies
        // between "hid=" and the quote.
        size_t id_end = id_start == std::string_view::npos ? id_start : link.find("\">", id_start);
        if (id_end != std::string_view::npos) {
            // The title is everything after the quote up to </a>.
            std::string title(link.substr(id_end + 2));
            replace_all(title, "<b>", "");
            replace_all(title, "</b>", "");
            results.push_back({std::string(link.substr(id_start + 4, id_end - id_start - 4)), title});
        }
        // Scanning resumes after this link's </a>, so each link is read once; a link with no </a>
        // ends the scan.
        begin = page.find(result_link_start, end);
    }
    return results;
}

std::string lyrics_in_entry_page(std::string_view page) {
    size_t start = page.find(lyrics_start);
    if (start == std::string::npos) return "";
    // Only the first start marker and the first </font> after it count.
    start += lyrics_start.size();
    size_t end = page.find(lyrics_end, start);
    if (end == std::string::npos) return "";
    return filter_outside_html(page.substr(start, end - start));
}

std::string show_entry_lyrics(const std::string& entry_id) {
    outside_page page = fetch_outside_page(
        service_base_url("LyricsUrl") + "/listlyrics.php?hid=" + url_encode_component(entry_id), site_timeout_seconds);
    if (!page.ok()) return report_outside_failure(page);
    std::string lyrics = lyrics_in_entry_page(page.body);
    return lyrics.empty() ? not_found_text : lyrics;
}

std::string search_lyrics(const std::string& artist, const std::string& song) {
    outside_page page = fetch_outside_page(search_url(artist, song, false), site_timeout_seconds);
    // A failed exact search is reported as it is; only a successful page without any result link
    // leads to the loose search.
    if (page.ok() && page.body.find(result_link_start) == std::string::npos)
        page = fetch_outside_page(search_url(artist, song, true), site_timeout_seconds);
    if (!page.ok()) return report_outside_failure(page);
    std::vector<search_result> results = read_search_results(page.body);

    // A single result costs a second request, to its entry page.
    if (results.size() == 1) return show_entry_lyrics(results[0].entry_id);
    if (results.empty()) return not_found_text;
    std::string list = "<p>Plusieurs résultats trouvés:</p><p>";
    for (const search_result& result : results) {
        // Both values come from the site, so the id is percent-encoded and the title escaped.
        list += "<a href=/lyrics?hid=" + url_encode_component(result.entry_id) + ">" +
                escape_title(result.title) + "</a><br>";
    }
    return list + "</p>";
}

std::string render_lyrics_tag(std::string_view tag) {
    tag_attributes attributes;
    parse_content_attributes(tag, attributes);
    // Any other Type gives "" with no request made.
    if (textmap_get(attributes, "Type") != "Lyrics") return "";
    // A value the page put in from its query comes percent-encoded.
    std::string artist = textmap_get(attributes, "Artist");
    std::string song = textmap_get(attributes, "Song");
    percent_decode(artist);
    percent_decode(song);
    return search_lyrics(artist, song);
}

}  // namespace qs::songwords
