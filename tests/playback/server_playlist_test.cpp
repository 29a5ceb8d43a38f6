// The playlist file through the real program: each server of a user has its
// own, and page views at once build and play it one after the other.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/short_film.h"
#include "support/staged_program.h"
#include "util/url.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;

// The control commands VLC's stand-in got, without their arguments' values.
std::vector<std::string> control_words(const fake_http_server& vlc) {
    std::vector<std::string> words;
    for (const auto& r : vlc.requests()) {
        if (r.path() != "/control.html") continue;
        std::string query = r.query();
        words.push_back(query.substr(0, query.find('&')));
    }
    return words;
}

// The playlist address an "add" command carried, decoded.
std::string added_playlist(const fake_http_server& vlc) {
    for (const auto& r : vlc.requests()) {
        const std::string query = r.query();
        const std::string add = "control=add&mrl=";
        if (query.rfind(add, 0) == 0) {
            std::string path = query.substr(add.size());
            percent_decode(path);
            return path;
        }
    }
    return "";
}

// Two servers of one user (one temporary folder) each play their own film:
// they wrote one file, so one could play the other's.
TEST(ServerPlaylist, TwoServersOfOneUserEachWriteTheirOwnPlaylist) {
    temp_folder shared;
    const std::string tmp = shared.make_dir("tmp");
    fake_http_server first_vlc, second_vlc;
    for (fake_http_server* vlc : {&first_vlc, &second_vlc}) vlc->set_fallback(fake_response(200, "<status/>"));
    staged_program first, second;
    const std::string first_film = copy_short_film(first.folder.path("Premier.avi"));
    const std::string second_film = copy_short_film(second.folder.path("Second.avi"));
    ASSERT_TRUE(first.start_with_fake_vlc(first_vlc.port(), {{"TMPDIR", tmp}}));
    ASSERT_TRUE(second.start_with_fake_vlc(second_vlc.port(), {{"TMPDIR", tmp}}));

    EXPECT_EQ(first.get("/play?" + url_encode(first_film)).status, 200);
    EXPECT_EQ(second.get("/play?" + url_encode(second_film)).status, 200);
    const std::string first_playlist = added_playlist(first_vlc), second_playlist = added_playlist(second_vlc);
    ASSERT_FALSE(first_playlist.empty());
    ASSERT_FALSE(second_playlist.empty());
    EXPECT_NE(first_playlist, second_playlist);
    EXPECT_NE(temp_folder::read(first_playlist).find(first_film), std::string::npos);
    EXPECT_NE(temp_folder::read(second_playlist).find(second_film), std::string::npos);
}

// Page views at once each show the skin's background picture: one emptied
// VLC between another's add and play (which then went out with no item).
// The pictures are shown after the pages went out, the newest one winning:
// however many are shown, each is emptied, added and played in one turn.
TEST(ServerPlaylist, PageViewsAtOnceShowTheBackgroundOneAfterAnother) {
    fake_http_server vlc;
    vlc.on("/status.html", fake_response(200, "<status>\n<media></media>\n</status>\n"));
    vlc.on("/position.html", fake_response(200, "<first>7</first><current>7</current><last>7</last>"));
    // A VLC that takes its time over each command.
    vlc.set_fallback(fake_response(200, "<control>ok</control>").after(100ms));
    staged_program program;
    program.folder.write("Quillstream.xml",
                         "<Quillstream><Appearance><Background>1</Background></Appearance>"
                         "<VLC><Path>/nonexistent/vlc</Path><HttpPassword>secret</HttpPassword></VLC>"
                         "</Quillstream>");
    ASSERT_TRUE(program.start({{"QS_VLC_HTTP_PORT", std::to_string(vlc.port())}}));

    const int views = 4;
    std::vector<std::thread> threads;
    for (int i = 0; i < views; ++i) threads.emplace_back([&program] { program.get("/skin/home.tpl"); });
    for (auto& t : threads) t.join();
    auto plays = [&vlc] {
        std::vector<std::string> out;
        for (const std::string& word : control_words(vlc))
            if (word == "control=empty" || word == "control=add" || word == "control=play") out.push_back(word);
        return out;
    };
    ASSERT_TRUE(eventually([&] { return !plays().empty(); })) << "no picture was shown";
    // The stop lets the picture being shown finish: what VLC got is then all.
    ASSERT_TRUE(program.stop());

    const std::vector<std::string> sent = plays();
    ASSERT_FALSE(sent.empty());
    ASSERT_LE(sent.size(), size_t(views) * 3);
    for (size_t i = 0; i < sent.size(); ++i) {
        static const char* const turn[] = {"control=empty", "control=add", "control=play"};
        EXPECT_EQ(sent[i], turn[i % 3]) << "command " << i;
    }
    EXPECT_EQ(sent.size() % 3, 0u);
    for (const auto& r : vlc.requests()) {
        if (r.query().rfind("control=play", 0) == 0) {
            EXPECT_EQ(r.query(), "control=play&item=7");
        }
    }
}

}  // namespace
}  // namespace qs::test
