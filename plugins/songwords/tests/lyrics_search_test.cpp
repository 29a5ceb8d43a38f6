// The lyrics search against a scripted lyrics site.
#include <gtest/gtest.h>

#include "lyrics_search.h"
#include "support/current_folder.h"
#include "support/fake_http_server.h"
#include "support/temp_folder.h"

namespace qs::songwords {
namespace {

using test::fake_http_server;
using test::fake_response;

// The exact search's target, with artistmode and songmode 0. The artist and song from search()
// appear percent-encoded, so '/', '&', '<', '>', CR and LF are all escaped.
const std::string exact_search =
    "/advanced.php?artistmode=0&artist=AC%2FDC%20%26%20Co&albummode=0&album=&songmode=0"
    "&song=T.N.T.%20%3Clive%3E%0D%0A&mode=0";
// The loose search differs only in artistmode and songmode 1. It is asked for only after the exact
// page holds no result link.
const std::string loose_search =
    "/advanced.php?artistmode=1&artist=AC%2FDC%20%26%20Co&albummode=0&album=&songmode=1"
    "&song=T.N.T.%20%3Clive%3E%0D%0A&mode=0";
// The lyrics are read from just after this tag up to its "</font>". A page without it, or one
// where it never closes, gives not_found_text.
const std::string lyrics_font = "<font face=\"Trebuchet MS, Verdana, Arial\" size=-1>";

// A result link as the site writes it, the entry id after "hid=".
std::string result_link(const std::string& id, const std::string& title) {
    return "<a href=\"/listlyrics.php?hid=" + id + "\">" + title + "</a>";
}

// Writes a Quillstream.xml that points the lyrics service at the scripted site into a temporary
// folder, and makes that folder current.
class LyricsSearch : public ::testing::Test {
protected:
    LyricsSearch() {
        folder.write("Quillstream.xml",
                     "<Quillstream><Services><LyricsUrl>" + site.url("/") + "</LyricsUrl></Services>" +
                         relay_host_setting(site) + "</Quillstream>");
    }
    // Artist and song hold characters that each need encoding, to check the query built from them.
    std::string search() { return search_lyrics("AC/DC & Co", "T.N.T. <live>\r\n"); }
    // The site's request targets, in the order they arrived.
    std::vector<std::string> targets() {
        std::vector<std::string> out;
        for (const auto& request : site.requests()) out.push_back(request.target);
        return out;
    }

    fake_http_server site;
    test::temp_folder folder;
    // Declared after folder, so the path exists when it is made, and the earlier current folder
    // comes back before the folder is removed.
    test::scoped_current_folder inside{folder.path()};
};

TEST_F(LyricsSearch, SingleResultGivesItsLyricsWithoutScripts) {
    site.on(exact_search, fake_response(200, "<html>" + result_link("abc", "<b>Song</b>") + "</html>"));
    site.on("/listlyrics.php?hid=abc",
            fake_response(200, "<p>" + lyrics_font + "Ligne 1<br>\nLigne 2<script>fetch('/quit')</script></font>"));
    // The text between the font tag and "</font>", with the script element cut out.
    EXPECT_EQ(search(), "Ligne 1<br>\nLigne 2");
    // One result means its lyrics are fetched by its id, with no loose search.
    EXPECT_EQ(targets(), (std::vector<std::string>{exact_search, "/listlyrics.php?hid=abc"}));
}

TEST_F(LyricsSearch, NoExactMatchListsTheLooseResultsEscaped) {
    site.on(exact_search, fake_response(200, "rien"));
    site.on(loose_search, fake_response(200, result_link("1", "A &amp; <b>B</b>") +
                                                 result_link("x y", "<i>C</i>\"><script>") +
                                                 result_link("1", "A again")));
    // In the list, bold tags are removed while entities stay, other markup is escaped, and ids are
    // percent-encoded ("x y" becomes x%20y). Duplicate ids are kept in page order.
    EXPECT_EQ(search(),
              "<p>Plusieurs résultats trouvés:</p><p>"
              "<a href=/lyrics?hid=1>A &amp; B</a><br>"
              "<a href=/lyrics?hid=x%20y>&lt;i&gt;C&lt;/i&gt;&quot;&gt;&lt;script&gt;</a><br>"
              "<a href=/lyrics?hid=1>A again</a><br></p>");
    EXPECT_EQ(targets(), (std::vector<std::string>{exact_search, loose_search}));
}

// The site's own pages without a result or without lyrics: not found. A
// page the site could not give is no page without results: it is said.
TEST_F(LyricsSearch, PagesWithoutMarkersGiveNotFoundAndFailuresSayWhy) {
    site.on(exact_search, fake_response(200, result_link("abc", "Song")));
    site.on("/listlyrics.php?hid=abc", fake_response(200, "<p>lyrics without their font</p>"));
    // A single result whose page lacks the font tag gives not found.
    EXPECT_EQ(search(), not_found_text);
    EXPECT_EQ(show_entry_lyrics("abc"), not_found_text);
    site.on("/listlyrics.php?hid=abc", fake_response(200, lyrics_font + "never closed"));
    EXPECT_EQ(show_entry_lyrics("abc"), not_found_text);

    const std::string site_name = "127.0.0.1:" + std::to_string(site.port());
    // Cleared so that targets() sees only the requests of the failing search.
    site.clear_requests();
    site.on(exact_search, fake_response(404, "<h1>Not Found</h1>"));
    EXPECT_EQ(search(), "<p>Le site " + site_name + " a répondu par une erreur (HTTP 404).</p>");
    // An error page from the site is reported, not taken as a page without results.
    EXPECT_EQ(targets(), std::vector<std::string>{exact_search}) << "no looser search after a failure";
    site.on(exact_search, fake_response(200, result_link("abc", "Song")));
    // The results page still answers; only the lyrics page's connection is dropped, and that is
    // said as no answer.
    site.on("/listlyrics.php?hid=abc", fake_response::dropped());
    EXPECT_EQ(search(), "<p>Le site " + site_name + " ne répond pas.</p>");
}

TEST(LyricsResults, LinksInPageOrderWithBoldRemoved) {
    struct row {
        std::string page;
        std::vector<std::pair<std::string, std::string>> results;
    };
    const row rows[] = {
        {result_link("abc", "<b>Song</b>"), {{"abc", "Song"}}},
        {result_link("2", "Two") + " - " + result_link("2", "Two"), {{"2", "Two"}, {"2", "Two"}}},
        // Without "hid=" or without the end of the address, a link adds nothing.
        {"<a href=\"/listlyrics.php?id=3\">X</a>" + result_link("4", "Four"), {{"4", "Four"}}},
        {"<a href=\"/listlyrics.php?hid=5'>X</a>", {}},
        // A link that never ends stops the reading.
        {result_link("6", "Six") + "<a href=\"/listlyrics.php?hid=7\">Seven", {{"6", "Six"}}},
        {"", {}},
    };
    for (const row& r : rows) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const search_result& result : read_search_results(r.page)) got.emplace_back(result.entry_id, result.title);
        EXPECT_EQ(got, r.results) << r.page;
    }
}

TEST_F(LyricsSearch, TagSearchesOnlyForItsExactType) {
    site.on(exact_search, fake_response(200, result_link("abc", "Song")));
    site.on("/listlyrics.php?hid=abc", fake_response(200, lyrics_font + "La la</font>"));
    // A Type value in another case is not the lyrics tag: it renders nothing and asks the site
    // nothing.
    EXPECT_EQ(render_lyrics_tag("<content Type=\"lyrics\" Artist=\"AC/DC & Co\" Song=\"T.N.T. <live>\r\n\">"), "");
    EXPECT_EQ(site.request_count(), 0u);
    // Attribute names match in any case, and single quotes work too.
    EXPECT_EQ(render_lyrics_tag("<content type='Lyrics' artist='AC/DC & Co' song='T.N.T. <live>\r\n'>"), "La la");
    // Substituted from a query: percent-encoded, decoded once.
    EXPECT_EQ(render_lyrics_tag("<content Type=Lyrics Artist=AC/DC%20&%20Co Song=T.N.T.%20%3Clive%3E%0D%0A>"), "La la");
    // Two tags rendered, each asking for the exact search and then the lyrics page.
    EXPECT_EQ(site.request_count(), 4u);
}

}  // namespace
}  // namespace qs::songwords
