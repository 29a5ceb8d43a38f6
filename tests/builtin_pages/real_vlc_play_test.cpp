// /play of a folder with a real VLC, started by the page itself.
#include <unistd.h>
#include <gtest/gtest.h>

#include "pages_fixture.h"
#include "platform/child_process.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_process.h"
#include "playback/vlc_status.h"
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
        setenv("QS_VLC_RC_PORT", vlc_rc_port.text().c_str(), 1);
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

    reserved_port vlc_http_port, vlc_rc_port;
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

}  // namespace
}  // namespace qs::test
