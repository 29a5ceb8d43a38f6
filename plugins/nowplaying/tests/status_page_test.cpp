// /status through the whole program, with a fake VLC in each state.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "platform/host_name.h"
#include "support/fake_http_server.h"
#include "support/run_tool.h"
#include "support/staged_program.h"
#include "support/temp_folder.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::test {
namespace {

const std::string status_query = "/status?NoMediaUrl=/skin/home.tpl&StatusUrl=/skin/status.tpl";
const std::string home_title = "<title>Quillstream - Accueil</title>";
const std::string status_title = "<title>Quillstream - Lecture en cours</title>";

class StatusPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.start_with_fake_vlc(vlc.port()));
    }
    void vlc_reports(const std::string& media, const std::string& length, const std::string& time) {
        vlc.on("/status.html", fake_response(200, "<status>\n<media>" + media + "</media>\n<uri>/films/" + media +
                                                      "</uri>\n<Lecture en cours>Lecture</Lecture en cours>\n"
                                                      "<length>" + length + "</length>\n<time>" + time +
                                                      "</time>\n</status>\n"));
    }

    fake_http_server vlc;
    staged_program program;
};

TEST_F(StatusPage, EachPlaybackStateLeadsToItsPage) {
    // Nothing plays: VLC does not answer.
    vlc.set_fallback(fake_response::dropped());
    http_answer page = program.get(status_query);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(home_title), std::string::npos) << page.body;

    vlc_reports("Mon film.avi", "120", "30");
    page = program.get(status_query);
    EXPECT_NE(page.body.find(status_title), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("En lecture :<br>Mon film.avi<br>Lecture</p>"), std::string::npos);
    EXPECT_NE(page.body.find("<td align=left>0:00:30</td><td align=right>0:02:00</td>"), std::string::npos);
    EXPECT_NE(page.body.find("width=140>25%</td>"), std::string::npos);
    EXPECT_NE(page.body.find("name=offset_forward"), std::string::npos);
    EXPECT_NE(page.body.find("Avancer de (min) "), std::string::npos) << "the unit the field moves";
    // The page and its refresh carry the status URLs, so they answer even
    // after a restart.
    EXPECT_NE(page.body.find("content=\"5;url=/status?NoMediaUrl=/list&amp;StatusUrl=/skin/status.tpl\""),
              std::string::npos);
    EXPECT_NE(page.body.find("value=/status?NoMediaUrl=/list&amp;StatusUrl=/skin/status.tpl>"), std::string::npos);
    EXPECT_NE(page.body.find("<a href=/bookmark?action=set>Marque-page</a>"), std::string::npos);

    // Without a query the remembered pages serve.
    page = program.get("/status");
    EXPECT_NE(page.body.find(status_title), std::string::npos);

    // The background picture is not something playing.
    vlc_reports("background", "5", "1");
    page = program.get("/status");
    EXPECT_NE(page.body.find(home_title), std::string::npos) << page.body;
}

// A remembered URL that led back to /status would make every later /status
// loop; one that left the server would send the box away.
TEST_F(StatusPage, SelfAndForeignUrlsAreNeverRemembered) {
    vlc_reports("Mon film.avi", "120", "30");
    http_answer page = program.get("/status?NoMediaUrl=/status&StatusUrl=http://evil.example/");
    EXPECT_EQ(page.status, 400);
    page = program.get("/status?StatusUrl=%2Fstatus%3Fagain");
    EXPECT_EQ(page.status, 400);
    page = program.get(status_query);
    EXPECT_NE(page.body.find(status_title), std::string::npos);
    page = program.get("/status?StatusUrl=//evil.example/x");
    EXPECT_NE(page.body.find(status_title), std::string::npos) << "the earlier page stays";
}

// Pages this library renders through its own copy of the core show the
// program's server: the error page's footer names its host and port, and
// the about page counts its requests, its running time and its clients.
TEST_F(StatusPage, PagesOfThePluginsCoreShowTheProgramsServer) {
    vlc.set_fallback(fake_response::dropped());
    http_answer missing = program.get("/status?NoMediaUrl=/no-such-page");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.body.find("<hr noshade size=1>Quillstream/1.0 (Win32) at " + get_host_name() + ":" +
                                std::to_string(program.port()) + "</p>"),
              std::string::npos)
        << missing.body;

    http_answer about = program.get("/status?NoMediaUrl=/about");
    std::smatch requests;
    ASSERT_TRUE(std::regex_search(about.body, requests, std::regex("Requests: ([0-9]+)<br>"))) << about.body;
    EXPECT_GE(std::stoi(requests[1]), 2);
    EXPECT_TRUE(std::regex_search(about.body, std::regex("Running time: 00:[0-9][0-9]:[0-9][0-9]\n"))) << about.body;
    EXPECT_NE(about.body.find("GET /status?NoMediaUrl=/about HTTP/1.0"), std::string::npos) << "its own request";
}

// A file nothing can read (random bytes named film.mkv) never looks like it
// plays. FFmpeg reading nothing in it, the play page says so and VLC is sent
// nothing; without the probe (smart playlists off), VLC stops on it at once
// and the play page and the status page say so, with VLC's reason from its
// messages. A film that plays still plays.
TEST(UnplayableFile, IsSaidSoOnThePlayPageAndTheStatusPageWithVlcsReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses root: run as user quillstream (scripts/test.sh does)";
    if (!std::filesystem::exists("/usr/bin/vlc")) GTEST_SKIP() << "no VLC";
    staged_program program;
    const std::string noise = program.folder.write("media/film.mkv", std::string(200000, '\0'));
    {
        std::ofstream bytes(noise, std::ios::binary);
        std::mt19937 random(44);
        for (int i = 0; i < 200000; ++i) bytes.put(char(random()));
    }
    const std::string film = program.folder.path("media/vrai film.mkv");
    ASSERT_TRUE(run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                             "testsrc2=size=320x240:rate=25:duration=20", "-f", "lavfi", "-i",
                             "sine=duration=20", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", film}));
    ASSERT_TRUE(program.start_with_real_vlc());
    const std::string play = "/play?" + url_encode(noise), lecture_title = "<title>Quillstream - Lecture</title>";

    http_answer page = program.get(play);
    EXPECT_NE(page.body.find("« film.mkv »</div>\n<p>ne peut pas être lu : FFmpeg n'y trouve ni vidéo ni musique"),
              std::string::npos)
        << page.body;
    EXPECT_EQ(page.body.find(lecture_title), std::string::npos);
    EXPECT_TRUE(program.child_processes("vlc").empty()) << "VLC was sent nothing";

    // VLC, started for the next play, says what it meets.
    const std::string settings = program.folder.path("Quillstream.xml");
    std::string options = read_setting(settings, "VLC", "Options", "");
    replace_all(options, "--quiet ", "");
    write_setting(settings, "VLC", "Options", options);
    write_setting(settings, "VLC", "SmartPlaylists", "0");
    const std::string stopped = "VLC s'est arrêté dessus sans rien y lire (EBML header parsing failed)";
    page = program.get(play);
    EXPECT_NE(page.body.find("« film.mkv »</div>\n<p>ne peut pas être lu : " + stopped + ".</p>"), std::string::npos)
        << page.body;
    EXPECT_EQ(page.body.find(lecture_title), std::string::npos);
    for (const std::string& uri : {status_query, std::string("/play.html")}) {
        SCOPED_TRACE(uri);
        page = program.get(uri);
        EXPECT_NE(page.body.find("<p><br>Lecture impossible :<br>film.mkv<br>" + stopped + "</p>"), std::string::npos)
            << page.body;
        EXPECT_EQ(page.body.find("<br>Lecture</p>"), std::string::npos);
    }
    EXPECT_NE(temp_folder::read(program.folder.path("Quillstream.log"))
                  .find("Lecture impossible de [" + noise + "] : " + stopped),
              std::string::npos);

    page = program.get("/play?" + url_encode(film));
    EXPECT_NE(page.body.find(lecture_title), std::string::npos) << page.body;
    EXPECT_NE(program.get(status_query).body.find("En lecture :<br>vrai film<br>Lecture</p>"), std::string::npos);
}

}  // namespace
}  // namespace qs::test
