// /lyrics and the Lyrics tag through the whole program, with the real
// plug-in library and a scripted lyrics site.
#include <gtest/gtest.h>

#include "support/fake_http_server.h"
#include "support/staged_program.h"

namespace qs::test {
namespace {

const std::string lyrics_font = "<font face=\"Trebuchet MS, Verdana, Arial\" size=-1>";

class LyricsPage : public ::testing::Test {
protected:
    void SetUp() override {
        program.write_settings("<Services><LyricsUrl>" + site.url("") + "</LyricsUrl></Services>" +
                               relay_host_setting(site));
        site.on("/advanced.php", fake_response(200, "<a href=\"/listlyrics.php?hid=42\"><b>Ma chanson</b></a>"));
        site.on("/listlyrics.php?hid=42", fake_response(200, lyrics_font + "Il était une fois<br>\n</font>"));
    }

    fake_http_server site;
    staged_program program;
};

TEST_F(LyricsPage, SearchAndChosenEntryShowInTheBlankPage) {
    ASSERT_TRUE(program.start());
    http_answer page = program.get("/lyrics?Artist=Br%C3%A9l&song=Amsterdam%20%26%20co");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("class=message><div class=outside>\nIl était une fois<br>\n</div></td>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("</html>"), std::string::npos);
    auto requests = site.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].query(),
              "artistmode=0&artist=Br%C3%A9l&albummode=0&album=&songmode=0&song=Amsterdam%20%26%20co&mode=0");

    // A chosen entry without lyrics says so.
    site.on("/listlyrics.php?hid=7%2F8", fake_response(200, "no lyrics here"));
    page = program.get("/lyrics?hid=7/8");
    EXPECT_NE(page.body.find("class=message><div class=outside>\nParoles non trouvées.</div></td>"), std::string::npos) << page.body;
}

// The tag takes its values from the page's query: whatever they hold, they
// reach the site encoded, each one value of its own, and never change the page.
TEST_F(LyricsPage, TagOfASkinPageSearchesWithTheQueryValues) {
    program.folder.write("skins/default/paroles.tpl",
                         "<p><content Type=\"Lyrics\" Artist=\"$HTTP_a\" Song=\"$HTTP_s\"></p>\n");
    ASSERT_TRUE(program.start());
    http_answer page = program.get("/skin/paroles.tpl?a=AC%2FDC%20%26%20%22%3E%3Cb%3E&s=O%27Neil%20100%25%2B%3D");
    EXPECT_EQ(page.body, "<p>Il était une fois<br>\n</p>\n");
    ASSERT_GE(site.request_count(), 1u);
    EXPECT_EQ(site.requests()[0].query(),
              "artistmode=0&artist=AC%2FDC%20%26%20%22%3E%3Cb%3E&albummode=0&album=&songmode=0&song=O%27Neil%20100%25%2B%3D&mode=0");
}

// The page ends at the template's second content tag, if it has one.
TEST_F(LyricsPage, BlankPageEndsAtItsSecondContentTag) {
    program.folder.write("skins/default/blank.tpl",
                         "<html>\n<content Type=\"Message\">\n<hr>\n<content Type=\"Other\">\n<p>after</p>\n</html>\n");
    ASSERT_TRUE(program.start());
    http_answer page = program.get("/lyrics?hid=42");
    EXPECT_NE(page.body.find("<html>\nIl était une fois<br>\n<hr>\n"), std::string::npos) << page.body;
    EXPECT_EQ(page.body.find("after"), std::string::npos);
}

}  // namespace
}  // namespace qs::test
