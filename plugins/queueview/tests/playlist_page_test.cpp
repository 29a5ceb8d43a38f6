// The playlist page of the default skin through the whole program, with a
// fake VLC: reached from the play and status pages, its numbered links play
// their item and come back to it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_http_server.h"
#include "support/headless_chromium.h"
#include "support/staged_program.h"

namespace qs::test {
namespace {

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PlaylistPage, PlayAndStatusPagesLeadToItAndItsNumbersPlayTheirItem) {
    fake_http_server vlc;
    vlc.on("/position.html", fake_response(200, "<position>\n<current>11</current>\n</position>\n"));
    vlc.on("/playlist.html", fake_response(200, "<id>11</id><media>Un <x> & y</media><uri>/m/un.mp3</uri>\n"
                                                "<id>12</id><media>Deux</media><uri>/m/deux.mp3</uri>\n"));
    vlc.set_fallback(fake_response(200, "<control>ok</control>"));
    staged_program program;
    ASSERT_TRUE(program.start_with_fake_vlc(vlc.port()));

    for (const char* page : {"/play.html", "/skin/status.tpl"})
        EXPECT_TRUE(holds(program.get(page).body, "href=\"/skin/playlist.tpl\"")) << page;

    http_answer list = program.get("/skin/playlist.tpl");
    EXPECT_EQ(list.status, 200);
    EXPECT_TRUE(holds(list.body, "<title>Quillstream - Liste de lecture</title>"));
    const std::string second = "/tools/play_item?item=12&backurl=/skin/playlist.tpl";
    EXPECT_TRUE(holds(list.body, "1. <a href=\"/tools/play_item?item=11&backurl=/skin/playlist.tpl\" tvid=1 "
                                 "focused>Un &lt;x&gt; &amp; y</a><br>\n&nbsp;&nbsp;2. <a href=\"" + second +
                                     "\" tvid=2>Deux</a>"))
        << list.body;
    EXPECT_FALSE(holds(list.body, "<content")) << "every tag is filled";

    vlc.clear_requests();
    http_answer played = program.get(second);
    EXPECT_EQ(played.status, 200);
    EXPECT_TRUE(holds(played.body, "<title>Quillstream - Liste de lecture</title>")) << "back to the list";
    bool asked = false;
    for (const auto& r : vlc.requests()) asked = asked || r.query() == "control=play&item=12";
    EXPECT_TRUE(asked);

    // A long playlist of long names still fits the screen (the list scrolls
    // in its own box), and so do the pages that lead to it.
    std::string items;
    for (int i = 1; i <= 40; ++i)
        items += "<id>" + std::to_string(i) + "</id><media>Un morceau au titre vraiment très long, numéro " +
                 std::to_string(i) + " de la liste</media><uri>/m/x.mp3</uri>\n";
    vlc.on("/playlist.html", fake_response(200, items));
    vlc.on("/status.html", fake_response(200, "<status>\n<media>Un morceau au titre vraiment très long</media>\n"
                                              "<uri>/m/x.mp3</uri>\n<Lecture en cours>Lecture</Lecture en cours>\n"
                                              "<length>300</length>\n<time>30</time>\n</status>\n"));
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed";
    for (const char* uri : {"/skin/playlist.tpl", "/play.html", "/skin/status.tpl"}) {
        EXPECT_TRUE(
            fits_tv_screen("http://127.0.0.1:" + std::to_string(program.port()), program.folder.path(), uri));
    }
}

}  // namespace
}  // namespace qs::test
