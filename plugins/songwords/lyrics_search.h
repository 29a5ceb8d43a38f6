#pragma once
// Lyrics from the lyrics site (Services/LyricsUrl): a search by artist and
// song, exact names first and looser ones when nothing matches, and the
// lyrics part of one entry's page. Nothing is cached.
#include <string>
#include <string_view>
#include <vector>

namespace qs::songwords {

constexpr const char* not_found_text = "Paroles non trouvées.";
// Every page of the site is waited for at most this long.
constexpr int site_timeout_seconds = 10;

struct search_result {
    std::string entry_id;
    std::string title;  // the site's HTML text, bold tags removed
};

// The result links of a search page, in page order (repeats kept).
std::vector<search_result> read_search_results(std::string_view page);

// What the box shows for a song: the lyrics, a list of links to choose
// from, the not-found text, or why the site gave nothing (logged).
std::string search_lyrics(const std::string& artist, const std::string& song);
// What the box shows for one entry: its lyrics, the not-found text when its
// page holds none, or why the site gave nothing (logged).
std::string show_entry_lyrics(const std::string& entry_id);
// The lyrics part of an entry's page, filtered (util/outside_html.h); ""
// when a marker is missing.
std::string lyrics_in_entry_page(std::string_view page);
// The Lyrics tag: search_lyrics of its Artist and Song (percent-decoded once,
// as values substituted from the page's query are), "" for another type.
std::string render_lyrics_tag(std::string_view tag);

}  // namespace qs::songwords
