// /bookmark as the box reaches it, through the whole program: the status
// page's link sets a bookmark for what a fake VLC plays, the bookmarks page
// lists it, delete returns to the page its link names; and, on a real VLC, a
// bookmark's link plays the film again from its second.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/chromium_session.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/headless_chromium.h"
#include "support/staged_program.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;

const std::string bookmarks_title = "<title>Quillstream - Signets</title>";

class BookmarkPages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(program.start_with_fake_vlc(vlc.port())); }
    void vlc_plays(const std::string& uri, const std::string& time) {
        vlc.on("/status.html", fake_response(200, "<status>\n<media>film</media>\n<uri>" + uri +
                                                      "</uri>\n<Lecture en cours>Lecture</Lecture en cours>\n"
                                                      "<length>7200</length>\n<time>" + time + "</time>\n</status>\n"));
    }
    std::string bookmarks_file() const { return temp_folder::read(program.folder.path("bookmarks.xml")); }

    fake_http_server vlc;
    staged_program program;
};

// The confirmation returns the box to the play page by itself, as a browser
// follows it. Typed in, the address first asks the box, whose digit key 1
// goes on.
TEST_F(BookmarkPages, ConfirmationReturnsTheBrowserToThePlayPage) {
    if (::access(chromium_path, X_OK) != 0) GTEST_SKIP() << "no Chromium";
    vlc_plays("/films/film.avi", "60");
    chromium_session browser(program.folder.make_dir("chromium"));
    browser.open("http://127.0.0.1:" + std::to_string(program.port()) + "/bookmark?action=set");
    EXPECT_EQ(browser.evaluate("document.title"), "Quillstream - Confirmation");
    EXPECT_EQ(bookmarks_file().find("film.avi"), std::string::npos) << "nothing before the box confirms";
    browser.press_number_key(1);
    EXPECT_NE(browser.evaluate("document.body.innerText").find("Signet sauvegardé"), std::string::npos);
    EXPECT_TRUE(eventually(
        [&] {
            try {
                return browser.evaluate("document.title == 'Quillstream - Lecture'") == "true";
            } catch (const std::runtime_error&) {
                return false;  // between two documents
            }
        },
        15000ms));
}

TEST_F(BookmarkPages, StatusLinkBookmarksWhatPlaysAndTheListOffersItsReplay) {
    const std::string film = "/films/Mon \"film\" <1> & 100%.avi";
    vlc_plays(film, "754");
    http_answer status = program.get("/status?NoMediaUrl=/skin/home.tpl&StatusUrl=/skin/status.tpl");
    std::string set = unquoted_link_starting(status.body, "/bookmark?action=set");
    ASSERT_EQ(set, "/bookmark?action=set") << status.body;

    http_answer page = program.get(set);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<meta http-equiv=\"refresh\" content=\"4;url=/play.html\">"), std::string::npos)
        << page.body;
    EXPECT_NE(page.body.find("<td>Signet sauvegardé</td>"), std::string::npos);
    EXPECT_EQ(program.get("/skin/images/bookmarks.gif").status, 200);
    EXPECT_NE(bookmarks_file().find("<File>/films/Mon &quot;film&quot; &lt;1&gt; &amp; 100%.avi</File>"),
              std::string::npos)
        << bookmarks_file();

    page = program.get("/bookmark?action=list");
    EXPECT_NE(page.body.find(bookmarks_title), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<td>" + html_escape("Mon \"film\" <1> & 100%.avi") + "</td><td>0:12:34</td>"),
              std::string::npos)
        << page.body;
    EXPECT_NE(page.body.find("<a href=/tools/play_media_file?file=" + url_encode(film) + "&time=754>"),
              std::string::npos);
}

// Without a media and its second there is nothing to bookmark: nothing is
// stored, and the page says so.
TEST_F(BookmarkPages, SetStoresNothingAndSaysSoWhenVlcTellsNothing) {
    vlc.set_fallback(fake_response::dropped());
    http_answer page = program.get("/bookmark?action=set");
    EXPECT_NE(page.body.find("<td>Signet non sauvegardé</td>"), std::string::npos) << page.body;
    vlc_plays("", "");
    page = program.get("/bookmark?action=set");
    EXPECT_NE(page.body.find("<td>Signet non sauvegardé</td>"), std::string::npos) << page.body;
    EXPECT_FALSE(std::filesystem::exists(program.folder.path("bookmarks.xml")));
    page = program.get("/bookmark?action=list");
    EXPECT_NE(page.body.find("Aucun signet."), std::string::npos) << page.body;
}

TEST_F(BookmarkPages, DeleteServesItsBackurlOnlyWhenItIsAPageOfThisServer) {
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        vlc_plays(std::string("/films/") + name + ".avi", "10");
        program.get("/bookmark?action=set");
    }

    http_answer page = program.get("/bookmark?action=list");
    std::string remove = unquoted_link_starting(page.body, "/bookmark?action=delete");
    ASSERT_NE(remove.find("&backurl=/bookmark%3Faction%3Dlist"), std::string::npos) << page.body;
    page = program.get(remove);
    EXPECT_NE(page.body.find(bookmarks_title), std::string::npos) << page.body;
    EXPECT_EQ(page.body.find("a.avi"), std::string::npos);
    EXPECT_NE(page.body.find("b.avi"), std::string::npos);

    // Another site, or none at all, is never followed: the bookmarks page serves.
    for (const std::string back : {"http://evil.example/", "//evil.example/x", "", "%2F%2Fevil.example"}) {
        remove = unquoted_link_starting(program.get("/bookmark?action=list").body, "/bookmark?action=delete");
        ASSERT_FALSE(remove.empty());
        std::string bare = remove.substr(0, remove.find("&backurl="));
        page = program.get(bare + (back.empty() ? "" : "&backurl=" + back));
        EXPECT_EQ(page.status, 200) << back;
        EXPECT_NE(page.body.find(bookmarks_title), std::string::npos) << back;
    }
    EXPECT_EQ(bookmarks_file().find("<File>"), std::string::npos) << "each delete was done";

    EXPECT_EQ(program.get("/bookmark").status, 404);
    EXPECT_EQ(program.get("/bookmark?action=List").status, 404);
}

// However many bookmarks there are, the pages fit the TV's screen.
TEST_F(BookmarkPages, BookmarksAndAnswerPagesFitTheScreen) {
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed at " << chromium_path;
    for (int i = 0; i < 15; ++i) {
        vlc_plays("/films/Un film au titre vraiment très long pour un écran de télévision " + std::to_string(i) +
                      ".avi",
                  std::to_string(3600 + i));
        program.get("/bookmark?action=set");
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(program.port());
    for (const char* uri : {"/bookmark?action=list", "/bookmark?action=set"}) {
        EXPECT_TRUE(fits_tv_screen(base, program.folder.path(), uri));
    }
}

// The elapsed second of the first status page (read until 30 s have passed)
// whose progress bar shows a film of 40 s at `from` seconds or later; -1 when
// none did. The last page read goes to `status`.
int first_second_shown(const staged_program& program, int from, std::string& status) {
    auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
        status = program.get("/status?NoMediaUrl=/skin/home.tpl&StatusUrl=/skin/status.tpl").body;
        std::string shown = text_between(status, "<td align=left>", "</td><td align=right>0:00:40</td>");
        int h = 0, m = 0, s = 0;
        if (std::sscanf(shown.c_str(), "%d:%d:%d", &h, &m, &s) == 3 && h * 3600 + m * 60 + s >= from)
            return h * 3600 + m * 60 + s;
        std::this_thread::sleep_for(200ms);
    }
    return -1;
}

// The replay on a real VLC: the bookmark's link plays the film from the
// saved second.
TEST(BookmarkReplay, LinkOfABookmarkResumesTheFilmAtItsSecond) {
    if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses root: run as user quillstream (scripts/test.sh does)";
    if (!std::filesystem::exists("/usr/bin/vlc")) GTEST_SKIP() << "no VLC";
    staged_program program;
    std::string film = program.folder.path("media/Mon film.avi");
    std::filesystem::create_directories(program.folder.path("media"));
    std::string make = "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=40 "
                       "-c:v mpeg4 -y '" + film + "' </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    program.folder.write("bookmarks.xml", "<Quillstream><bcdefJKLMN><File>" + film +
                                              "</File><Time>25</Time></bcdefJKLMN></Quillstream>");
    ASSERT_TRUE(program.start_with_real_vlc());

    std::string replay = unquoted_link_starting(program.get("/bookmark?action=list").body, "/tools/play_media_file?");
    ASSERT_EQ(replay, "/tools/play_media_file?file=" + url_encode(film) + "&time=25");
    const auto replayed = std::chrono::steady_clock::now();
    EXPECT_EQ(program.get(replay).status, 200);

    // The first time the status page shows for the film is the bookmark's
    // second, plus at most the time since the replay was asked for.
    std::string status;
    int second = first_second_shown(program, 1, status);
    const auto since_replay =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - replayed).count();
    EXPECT_GE(second, 25) << status;
    EXPECT_LE(second, 25 + since_replay + 1) << status;
}

// A file named with the status page's own tags, played from the box: the
// status page keeps its progress bar, the playlist page its name, and the
// bookmark its exact path and second.
TEST(BookmarkReplay, StatusTagsInAFileNameKeepProgressAndBookmarkExact) {
    if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses root: run as user quillstream (scripts/test.sh does)";
    if (!std::filesystem::exists("/usr/bin/vlc")) GTEST_SKIP() << "no VLC";
    staged_program program;
    const std::string name = "a<uri>x<length>9999<time> & <media>";
    std::string film = program.folder.path("media/" + name + ".avi");
    std::filesystem::create_directories(program.folder.path("media"));
    std::string make = "ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=40 "
                       "-c:v mpeg4 -y '" + film + "' </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_TRUE(program.start_with_real_vlc());
    EXPECT_EQ(program.get("/play?" + url_encode(film)).status, 200);

    std::string status;
    int second = first_second_shown(program, 2, status);
    ASSERT_GE(second, 2) << "no progress for the film of 40 s:\n" << status;
    EXPECT_NE(status.find(html_escape(name)), std::string::npos) << status;
    EXPECT_NE(program.get("/skin/playlist.tpl").body.find(">" + html_escape(name) + "</a>"), std::string::npos);

    EXPECT_NE(program.get("/bookmark?action=set").body.find("<td>Signet sauvegardé</td>"), std::string::npos);
    std::string replay = unquoted_link_starting(program.get("/bookmark?action=list").body, "/tools/play_media_file?");
    const std::string expected = "/tools/play_media_file?file=" + url_encode(film) + "&time=";
    ASSERT_EQ(replay.rfind(expected, 0), 0u) << replay;
    int saved = std::atoi(replay.c_str() + expected.size());
    EXPECT_GE(saved, second);
    EXPECT_LE(saved, 40);
}

}  // namespace
}  // namespace qs::test
