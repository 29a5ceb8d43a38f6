#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "playback/background_media.h"
#include "playback/background_stop.h"
#include "playback/playlist.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_process.h"
#include "program_folder.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/staged_program.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits until VLC was asked for its position that often: after a play, the
// stop thread's first question is the second one.
bool position_asked(const test::fake_http_server& vlc, size_t times) {
    return test::eventually(
        [&] {
            size_t n = 0;
            for (const auto& r : vlc.requests()) n += r.path() == "/position.html";
            return n >= times;
        });
}

// A stand-in for VLC's HTTP interface: status and position pages as set,
// control commands recorded.
class BackgroundMedia : public ::testing::Test {
protected:
    void SetUp() override {
        // The stand-in answers with our password: commands go to it.
        ::setenv("QS_VLC_HTTP_PORT", std::to_string(vlc.port()).c_str(), 1);
        test::set_settings({});
        set_playing("");
        vlc.on("/position.html", test::fake_response(200, "<first>4</first><current>4</current><last>4</last>"));
        vlc.set_fallback(test::fake_response(200, "<control>ok</control>"));
    }
    void TearDown() override { end_background_stop_thread(); }

    void set_playing(const std::string& media) {
        vlc.on("/status.html", test::fake_response(200, "<media>" + media + "</media>"));
    }

    // The control commands VLC got, in order ("empty", "add&mrl=...", ...).
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const auto& r : vlc.requests())
            if (r.path() == "/control.html") out.push_back(r.query().substr(std::string("control=").size()));
        return out;
    }


    test::fake_http_server vlc;
};

TEST_F(BackgroundMedia, SameNameAlreadyPlayingSendsNothing) {
    set_playing("background");
    EXPECT_TRUE(play_background_media("skins/default/background.jpg", false, false));
    EXPECT_TRUE(commands().empty());
}

TEST_F(BackgroundMedia, OtherMediaIsLeftPlayingWithoutForce) {
    set_playing("Film");
    EXPECT_FALSE(play_background_media("skins/default/background.jpg", false, false));
    EXPECT_TRUE(commands().empty());
}

TEST_F(BackgroundMedia, ForcedPictureReplacesTheFilmAndIsStoppedAfterItPlayed) {
    set_playing("Film");
    fs::create_directories("covers");
    std::ofstream("covers/cover.jpg") << "x";
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(play_background_media("covers/cover.jpg", true, true));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 5s);  // waited for the stop
    const std::vector<std::string> sent = commands();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "empty");
    EXPECT_EQ(sent[1].rfind("add&mrl=", 0), 0u);
    EXPECT_EQ(sent[2], "play&item=4");
    EXPECT_EQ(sent[3], "stop");
    // The picture went in as an absolute path.
    const std::string playlist = read_file(get_playlist_path());
    EXPECT_NE(playlist.find("#EXTINF:0,cover\r\n"), std::string::npos) << playlist;
    EXPECT_NE(playlist.find("#EXTVLCOPT:fake-file=" + fs::current_path().string() + "/covers/cover.jpg\r\n"),
              std::string::npos)
        << playlist;
}

TEST_F(BackgroundMedia, AnotherBackgroundIsReplacedWithoutForce) {
    set_playing("background2");
    EXPECT_TRUE(play_background_media("skins/default/background.jpg", false, false));
    EXPECT_EQ(commands().at(0), "empty");
}

TEST_F(BackgroundMedia, PlayWithinFiveSecondsKeepsTheStopFromBeingSent) {
    EXPECT_TRUE(play_background_media("skins/default/background.jpg", false, false));
    for (const std::string& c : commands()) EXPECT_NE(c, "stop") << "the play waited for the stop thread";
    ASSERT_TRUE(vlc.wait_for_requests(5, 30s));
    play_media_file("/srv/Films/Movie.avi", 0);  // a page plays something else
    end_background_stop_thread();
    for (const std::string& c : commands()) EXPECT_NE(c, "stop");
}

// "Fermer le lecteur" within the five seconds: VLC is gone, and with it the
// picture; no stop follows to fail on a closed VLC.
TEST_F(BackgroundMedia, ClosingVlcWithinFiveSecondsCancelsThePicturesStop) {
    EXPECT_TRUE(play_background_media("skins/default/background.jpg", false, false));
    ASSERT_TRUE(position_asked(vlc, 2));
    EXPECT_TRUE(run_vlc_command_http("close"));
    EXPECT_FALSE(background_stop_pending());
    end_background_stop_thread();  // would stop a picture still waiting, at once
    const std::vector<std::string> sent = commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "shutdown");
}

// The stop thread of a shown picture still waits its five seconds when the
// process ends: the end of the module joins it, and the exit status stays 0.
TEST_F(BackgroundMedia, ExitWhileAStopThreadWaitsEndsTheProcessCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            play_background_media("skins/default/background.jpg", false, false);
            if (!position_asked(vlc, 2)) std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BackgroundMedia, EndingTheThreadsCutsTheWaitAndStopsAShownPicture) {
    // When VLC was asked: the stop thread's five seconds begin after its answer.
    std::mutex lock;
    std::vector<std::chrono::steady_clock::time_point> asked;
    vlc.on_sequence("/position.html", {});
    vlc.set_handler([&](const test::recorded_request& r) {
        if (r.path() != "/position.html") return test::fake_response(200, "<control>ok</control>");
        std::lock_guard guard(lock);
        asked.push_back(std::chrono::steady_clock::now());
        return test::fake_response(200, "<first>4</first><current>4</current><last>4</last>");
    });
    EXPECT_TRUE(play_background_media("skins/default/background.jpg", false, false));
    ASSERT_TRUE(position_asked(vlc, 2));
    end_background_stop_thread();
    const auto ended = std::chrono::steady_clock::now();
    std::lock_guard guard(lock);
    EXPECT_LT(ended, asked.at(1) + 5s) << "the stop waited for the picture's time";
    EXPECT_EQ(commands().back(), "stop");
}

TEST_F(BackgroundMedia, PictureThatNeverStartsIsNotStopped) {
    vlc.on("/position.html", test::fake_response(200, "<first>4</first><current>5</current>"));
    EXPECT_TRUE(play_background_media("skins/default/background.jpg", false, true));
    for (const std::string& c : commands()) EXPECT_NE(c, "stop");
}

TEST_F(BackgroundMedia, SkinWithoutBackgroundPictureShowsNothing) {
    fs::create_directories("skins/default");
    std::ofstream("skins/default/backgroundjpg") << "x";
    EXPECT_FALSE(put_skin_background(true, false));
    std::ofstream("skins/default/My_Background.GIF") << "x";
    test::set_settings({{"Appearance/Background", "0"}});
    EXPECT_FALSE(put_skin_background(true, false));
    EXPECT_TRUE(commands().empty());
    test::set_settings({});
    set_playing("My_Background");
    EXPECT_TRUE(put_skin_background(false, false));  // already shown
    EXPECT_TRUE(commands().empty());
}

TEST_F(BackgroundMedia, MediaFileStartsAtTheGivenSecond) {
    play_media_file("/srv/Films/Movie.avi", 95);
    EXPECT_EQ(commands().at(0), "empty");
    EXPECT_NE(read_file(get_playlist_path()).find("#EXTVLCOPT:start-time=95\r\n/srv/Films/Movie.avi\r\n"), std::string::npos);
}

// The real program, whose menu pages show the skin's background picture, and
// a stand-in for VLC's interface that reports it playing.
class ProgramShowingTheBackground : public ::testing::Test {
protected:
    void SetUp() override {
        vlc.on("/status.html", test::fake_response(200, "<root><media></media></root>"));
        vlc.on("/position.html", test::fake_response(200, "<first>4</first><current>4</current><last>4</last>"));
        vlc.set_fallback(test::fake_response(200, ""));
        program.folder.write("Quillstream.xml",
                             "<Quillstream><Appearance><Background>1</Background></Appearance>"
                             "<VLC><Path>/nonexistent/vlc</Path><HttpPassword>secret</HttpPassword></VLC>"
                             "</Quillstream>");
        ASSERT_TRUE(program.start({{"QS_VLC_HTTP_PORT", std::to_string(vlc.port())}}));
    }

    test::fake_http_server vlc;
    test::staged_program program;
};

// Quit while the stop thread of the skin's background picture still waits.
TEST_F(ProgramShowingTheBackground, QuitsWithStatusZeroWhileThePicturesStopWaits) {
    EXPECT_EQ(program.get("/skin/home.tpl").status, 200);
    ASSERT_TRUE(position_asked(vlc, 2)) << "the background picture was played";

    ASSERT_TRUE(program.stop());
    const int status = program.exit_status();
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

int thread_count(pid_t pid) {
    const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("\nThreads:");
    return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 9);
}

// Each menu page that showed the background picture left a thread waiting to
// stop it (1,700 at once under load): the program keeps one.
TEST_F(ProgramShowingTheBackground, ManyMenuPagesLeaveOneStopThread) {
    const int idle = thread_count(program.pid());
    for (int i = 0; i < 20; ++i) ASSERT_EQ(program.get("/skin/home.tpl").status, 200);
    ASSERT_TRUE(position_asked(vlc, 21)) << "every page played the picture";
    // Within the five seconds the last picture waits for its stop, once the
    // pages' own threads have ended.
    test::eventually([&] { return thread_count(program.pid()) <= idle + 1; }, 4500ms);
    EXPECT_LE(thread_count(program.pid()), idle + 1);
}

// The folder browser's export, found at plugins/base/qs_folderview.so.
TEST(ClearFolderNumKeys, MissingLibraryOrExportIsLookedForAgainAndKeptOnceFound) {
    const fs::path base = "plugins/base";
    fs::create_directories(base);
    clear_folder_num_keys();  // nothing there yet: nothing happens

    const fs::path target = base / "qs_folderview.so";
    fs::copy_file(QS_PLAYBACK_TEST_PLUGINS "/playback_no_export.so", target);
    clear_folder_num_keys();  // no export: nothing happens
    fs::remove(target);

    fs::copy_file(QS_PLAYBACK_TEST_PLUGINS "/playback_fake_folderview.so", target);
    clear_folder_num_keys();
    void* library = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto calls = reinterpret_cast<int (*)()>(dlsym(library, "fake_clear_calls"));
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls(), 1);

    fs::remove(target);  // the cached export goes on working
    clear_folder_num_keys();
    EXPECT_EQ(calls(), 2);
    dlclose(library);
}

}  // namespace
}  // namespace qs
