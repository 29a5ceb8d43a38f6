// /play of a folder with a real VLC, started by the page itself.
#include <unistd.h>
#include <gtest/gtest.h>

#include "pages_fixture.h"
#include "playback/playlist.h"
#include "platform/child_process.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_process.h"
#include "playback/vlc_status.h"
#include "tools_caller.h"
#include "util/text.h"

namespace qs::test {
namespace {

constexpr const char* vlc_program = "/usr/bin/vlc";

class real_vlc_play : public pages_fixture {
protected:
    void SetUp() override {
        if (::geteuid() == 0)
            GTEST_SKIP() << "VLC refuses to run as root: run this test as an unprivileged user "
                            "(scripts/test.sh runs every test as user quillstream)";
        if (!fs::exists(vlc_program)) GTEST_SKIP() << "no VLC at " << vlc_program;
        pages_fixture::SetUp();
        // The real VLC in place of the fake one.
        setenv("QS_VLC_HTTP_PORT", vlc_http_port.text().c_str(), 1);
        fs::copy(fs::path(QS_SOURCE_DIR) / "http_vlc", folder().path("http_vlc"));
        set("VLC", "Path", vlc_program);
        set("VLC", "Visible", "0");
        // The transcoded stream goes to a file, as it would go to the box.
        set("VLC", "Options", "--quiet --no-video-title-show --sout-standard-access=file "
                              "--sout-standard-mux=ps --sout-standard-dst=" + folder().path("out.mpg"));
        set("Settings", "CloseVLCOnQuit", "1");
    }
    void TearDown() override {
        if (!server) return;
        pages_fixture::TearDown();  // the server closes its VLC on the way out
    }

    std::string make_tone(const std::string& name, int hertz) {
        std::string path = folder().path("album/" + name);
        fs::create_directories(fs::path(path).parent_path());
        pid_t pid = spawn_process("/usr/bin/ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                      "sine=frequency=" + std::to_string(hertz), "-t", "20",
                                                      "-c:a", "libmp3lame", path});
        EXPECT_EQ(wait_process(pid), 0) << "ffmpeg could not make " << name;
        return path;
    }

    reserved_port vlc_http_port;
};

TEST_F(real_vlc_play, play_of_a_folder_starts_vlc_and_plays_its_files_in_order) {
    make_tone("b second.mp3", 660);
    make_tone("a first.mp3", 440);
    folder().write("album/notes.txt", "not media");

    page_answer answer = get("/play?" + url_encode(folder().path("album")));
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("/control?pause"), std::string::npos) << "the playback page";

    std::string status;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        status = fetch_vlc_status();
        if (text_between(status, "<media>", "</media>") == "a first") break;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(text_between(status, "<media>", "</media>"), "a first") << status << server->log();
    std::string playlist = fetch_vlc_playlist();
    size_t first = playlist.find("a first"), second = playlist.find("b second");
    EXPECT_NE(first, std::string::npos) << playlist;
    EXPECT_NE(second, std::string::npos) << playlist;
    EXPECT_LT(first, second);
    EXPECT_EQ(playlist.find("notes"), std::string::npos);
}

// The attacker's whole road on the real VLC: entries that would be option
// lines, built by the program's /tools as a plug-in asks, then played. Were
// they written as lines, VLC would copy the song into the served skin folder.
TEST_F(real_vlc_play, entries_that_are_options_make_vlc_write_no_file) {
    const std::string song = make_tone("song.mp3", 440);
    const std::string leak = folder().path("skins/default/leak.mp3");
    const std::string hostile = "/tools/build_playlist?#EXTVLCOPT:demux=dump,x.mp3|"
                                "#EXTVLCOPT:demuxdump-file=" + leak + "|" + song;
    EXPECT_EQ(get(hostile).status, 403) << "a box may not build playlists";
    page_answer built = get_as_module(hostile);
    EXPECT_EQ(built.status, 200);
    ASSERT_EQ(built.body, get_playlist_path());

    tools_caller module;
    EXPECT_EQ(module.command("run_playlist?" + get_playlist_path()), 1);
    const std::string out = folder().path("out.mpg");
    EXPECT_TRUE(eventually([&] { return fs::exists(out) && fs::file_size(out) > 0; }, 30s))
        << "the song never reached VLC's output\n" << server->log();
    EXPECT_NE(fetch_vlc_playlist().find("<media>song</media>"), std::string::npos);
    EXPECT_FALSE(fs::exists(leak));
}

}  // namespace
}  // namespace qs::test
