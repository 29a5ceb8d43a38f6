#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "playback/background_media.h"
#include "playback/background_requests.h"
#include "playback/background_stop.h"
#include "playback/background_worker.h"
#include "playback/playlist.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_process.h"
#include "playback/vlc_status.h"
#include "program_folder.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/loaded_library.h"
#include "support/staged_program.h"
#include "support/test_children.h"
#include "util/url.h"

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
    void TearDown() override {
        end_background_requests();
        end_background_stop_thread();
    }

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

// What VLC plays decides, without force: the same picture and other media
// are left alone, another background picture is replaced. A call that waits
// says which (one that would replace waits for the stop, and is not made);
// one that does not wait leaves it to the worker, which decides the same.
TEST_F(BackgroundMedia, WhatPlaysDecidesWhetherThePictureReplacesIt) {
    struct row {
        const char* playing;
        std::optional<bool> waited;  // the answer of a call that waits
        bool replaced;
    };
    const row rows[] = {
        {"background", true, false},
        {"Film", false, false},
        {"background2", std::nullopt, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.playing);
        vlc.clear_requests();
        set_playing(r.playing);
        if (r.waited) {
            EXPECT_EQ(play_background_media("skins/default/background.jpg", false, true), *r.waited);
        }
        EXPECT_TRUE(play_background_media("skins/default/background.jpg", false, false));
        ASSERT_TRUE(wait_for_background_requests(test::wait_limit));
        const std::vector<std::string> sent = commands();
        if (r.replaced) {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent[0], "empty");
        } else {
            EXPECT_TRUE(sent.empty()) << ::testing::PrintToString(sent);
        }
        end_background_stop_thread();  // the replacing picture's stop, at once
    }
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

TEST_F(BackgroundMedia, PlayWithinFiveSecondsKeepsTheStopFromBeingSent) {
    EXPECT_TRUE(play_background_media("skins/default/background.jpg", false, false));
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
    ASSERT_TRUE(wait_for_background_requests(test::wait_limit));
    EXPECT_TRUE(commands().empty());
}

TEST_F(BackgroundMedia, MediaFileStartsAtTheGivenSecond) {
    play_media_file("/srv/Films/Movie.avi", 95);
    EXPECT_EQ(commands().at(0), "empty");
    EXPECT_NE(read_file(get_playlist_path()).find("#EXTVLCOPT:start-time=95\r\n/srv/Films/Movie.avi\r\n"), std::string::npos);
}

int thread_count() {
    const std::string status = read_file("/proc/self/status");
    const size_t at = status.find("\nThreads:");
    return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 9);
}

// Each menu page that showed the background picture left a thread waiting to
// stop it (1,700 at once under load): one worker shows the pictures, and one
// thread waits to stop the latest. VLC's stand-in is a process of its own, so
// that each thread counted here is the player's.
TEST_F(BackgroundMedia, ManyPicturesLeaveOneWorkerAndOneStopThread) {
    test::reserved_port port;
    const pid_t stand_in = test::start_child(QS_FAKE_VLC, {"--http-port", port.text()});
    ASSERT_GT(stand_in, 0);
    ::setenv("QS_VLC_HTTP_PORT", port.text().c_str(), 1);
    ASSERT_TRUE(test::eventually([] { return !fetch_vlc_status().empty(); })) << "the stand-in never answered";
    const int idle = thread_count();
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(play_background_media("pictures/p" + std::to_string(i) + ".jpg", false, false));
        // Played, its stop waiting, before the next one comes.
        ASSERT_TRUE(wait_for_background_requests(test::wait_limit));
    }
    EXPECT_NE(read_file(get_playlist_path()).find("#EXTINF:0,p19\r\n"), std::string::npos);
    // A thread left by each picture would still wait out its five seconds.
    EXPECT_LE(thread_count(), idle + 2);
    end_background_stop_thread();  // its stop, while the stand-in is there
    test::end_child(stand_in, 2s);
}

// VLC's status page keeping one answer (the first, or a later one) until
// released, as a busy VLC would, so a test sees what happens meanwhile.
class held_status {
public:
    explicit held_status(std::string media, int held_question = 1)
        : media_(std::move(media)), held_question_(held_question) {}

    // Answers the status page (one question held) and every command.
    static test::fake_http_server::handler handler(std::shared_ptr<held_status> gate) {
        return [gate](const test::recorded_request& request) {
            if (request.path() != "/status.html") return test::fake_response(200, "<control>ok</control>");
            gate->hold_if_its_turn();
            return test::fake_response(200, "<root><media>" + gate->media_ + "</media></root>");
        };
    }

    bool wait_until_held() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, test::wait_limit, [&] { return entered_; });
    }
    // VLC was asked and has not answered yet.
    bool held() {
        std::lock_guard lock(mutex_);
        return entered_ && !released_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    void hold_if_its_turn() {
        std::unique_lock lock(mutex_);
        if (++questions_ != held_question_) return;
        entered_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, 60s, [&] { return released_; });
    }

    const std::string media_;
    const int held_question_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int questions_ = 0;
    bool entered_ = false;
    bool released_ = false;
};

// The worker that shows the pictures pages ask for without waiting, with VLC
// busy on its first status question.
class BackgroundWorker : public BackgroundMedia {
protected:
    void SetUp() override {
        BackgroundMedia::SetUp();
        vlc.on_sequence("/status.html", {});
        vlc.set_handler(held_status::handler(gate));
    }
    void TearDown() override {
        gate->release();
        BackgroundMedia::TearDown();
    }

    std::vector<std::string> added() const {
        std::vector<std::string> out;
        for (const std::string& c : commands())
            if (c.rfind("add&mrl=", 0) == 0) out.push_back(c);
        return out;
    }

    std::shared_ptr<held_status> gate = std::make_shared<held_status>("");
};

TEST_F(BackgroundWorker, CallersDoNotWaitForVlcAndTheNewestRequestWins) {
    EXPECT_TRUE(play_background_media("pictures/first.jpg", false, false));
    ASSERT_TRUE(gate->wait_until_held());
    EXPECT_TRUE(play_background_media("pictures/second.jpg", false, false));
    EXPECT_TRUE(play_background_media("pictures/third.jpg", false, false));
    EXPECT_TRUE(gate->held()) << "a call waited for VLC's answer";
    gate->release();
    ASSERT_TRUE(wait_for_background_requests(test::wait_limit));

    // The first one, superseded while VLC was asked, and the second, replaced
    // before it began, are not played.
    ASSERT_EQ(added().size(), 1u) << ::testing::PrintToString(commands());
    EXPECT_NE(read_file(get_playlist_path()).find("#EXTINF:0,third\r\n"), std::string::npos);
    ASSERT_TRUE(position_asked(vlc, 2)) << "the stop thread watches the picture";
}

// While VLC is asked what it plays, and while the worker makes sure a VLC
// runs (the second question; a play then waits for that start), the user
// picks a film.
TEST_F(BackgroundWorker, FilmPickedMeanwhileIsNotStoppedAndCancelsThePictures) {
    for (int held_question : {1, 2}) {
        SCOPED_TRACE("question held: " + std::to_string(held_question));
        gate = std::make_shared<held_status>("", held_question);
        vlc.set_handler(held_status::handler(gate));
        vlc.clear_requests();
        // An earlier picture's stop, which the film's play cancels first of
        // all: the sign that the play has begun.
        schedule_background_stop(false);
        play_background_media("pictures/first.jpg", false, false);
        ASSERT_TRUE(gate->wait_until_held());
        play_background_media("pictures/second.jpg", false, false);
        std::thread film([] { play_media_file("/srv/Films/Movie.avi", 0); });
        EXPECT_TRUE(test::eventually([] { return !background_stop_pending(); }));
        gate->release();
        film.join();
        ASSERT_TRUE(wait_for_background_requests(test::wait_limit));
        end_background_stop_thread();

        const std::vector<std::string> sent = commands();
        ASSERT_EQ(added().size(), 1u) << ::testing::PrintToString(sent);
        EXPECT_NE(read_file(get_playlist_path()).find("/srv/Films/Movie.avi"), std::string::npos);
        for (const std::string& c : sent) EXPECT_NE(c, "stop");
    }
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

// The real program with a VLC that is slow to answer its first status
// question, and the skin's folder page showing the background picture.
class ProgramWithBusyVlc : public ::testing::Test {
protected:
    void SetUp() override {
        vlc.on("/position.html", test::fake_response(200, "<first>4</first><current>4</current><last>4</last>"));
        vlc.set_handler(held_status::handler(gate));
        program.folder.write("Quillstream.xml",
                             "<Quillstream><Appearance><Background>1</Background></Appearance>"
                             "<VLC><Path>/nonexistent/vlc</Path><HttpPassword>secret</HttpPassword></VLC>"
                             "</Quillstream>");
        const std::string list = program.folder.path("skins/default/list.tpl");
        std::string page = read_file(list);
        const size_t body = page.find("<body");
        ASSERT_NE(body, std::string::npos);
        page.insert(body, "<background media=\"skins/default/background.jpg\">\n");
        program.folder.write("skins/default/list.tpl", page);
        media = program.folder.make_dir("media");
        program.folder.write("media/film.avi", "x");
        ASSERT_TRUE(program.start({{"QS_VLC_HTTP_PORT", std::to_string(vlc.port())}}));
    }
    void TearDown() override { gate->release(); }

    bool vlc_got_commands() const {
        for (const auto& r : vlc.requests())
            if (r.path() == "/control.html") return true;
        return false;
    }
    std::string list_page() const { return "/list?path=" + url_encode(media + "/"); }

    std::shared_ptr<held_status> gate = std::make_shared<held_status>("");
    test::fake_http_server vlc;
    test::staged_program program;
    std::string media;
};

TEST_F(ProgramWithBusyVlc, MenuPageIsAnsweredBeforeVlcAnswers) {
    const test::http_answer page = program.get("/skin/home.tpl");
    const bool played_first = vlc_got_commands();
    EXPECT_EQ(page.status, 200);
    EXPECT_FALSE(played_first) << "the page waited for VLC";
    ASSERT_TRUE(gate->wait_until_held());
    gate->release();
    EXPECT_TRUE(position_asked(vlc, 2)) << "the picture was played after the page";
}

// The folder browser's copy of the core asks for the picture; the library
// goes while VLC keeps the worker waiting, and is loaded again and again
// under pages that ask for more. No thread may run the code of a library
// that is gone.
TEST_F(ProgramWithBusyVlc, PluginsUnloadedWhileTheirPictureWaitsLeaveNoThreadBehind) {
    ASSERT_EQ(program.get(list_page()).status, 200);
    ASSERT_TRUE(gate->wait_until_held());
    EXPECT_EQ(program.get("/unload_plugins").body, "OK");
    const std::string maps = "/proc/" + std::to_string(program.pid()) + "/maps";
    EXPECT_TRUE(test::eventually([&] { return read_file(maps).find("qs_folderview.so") == std::string::npos; }))
        << "the folder browser's library is still mapped";
    // Its unload did not wait for the picture, which goes on without it.
    EXPECT_FALSE(vlc_got_commands()) << "the unload waited for VLC";

    std::vector<std::thread> pages;
    for (int t = 0; t < 3; ++t)
        pages.emplace_back([&] {
            for (int i = 0; i < 15; ++i) program.get(list_page());
        });
    for (int i = 0; i < 5; ++i) EXPECT_EQ(program.get("/reload_plugins").body, "OK");
    for (auto& thread : pages) thread.join();
    gate->release();
    EXPECT_EQ(program.get(list_page()).status, 200);
    EXPECT_TRUE(position_asked(vlc, 2)) << "the pictures were played";

    ASSERT_TRUE(program.stop());
    const int status = program.exit_status();
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

// The folder browser's export, found at plugins/base/qs_folderview.so.
TEST(ClearFolderNumKeys, MissingLibraryOrExportIsLookedForAgainAndKeptOnceFound) {
    const fs::path base = "plugins/base";
    fs::create_directories(base);
    clear_folder_num_keys();  // nothing there yet: looked for again below

    const fs::path target = base / "qs_folderview.so";
    fs::copy_file(QS_PLAYBACK_TEST_PLUGINS "/playback_no_export.so", target);
    clear_folder_num_keys();  // no export
    // It lets go of the library: one left loaded would be found again by its
    // name, with its old content, once the file changed.
    EXPECT_EQ(read_file("/proc/self/maps").find(fs::absolute(target).string()), std::string::npos);
    fs::remove(target);

    fs::copy_file(QS_PLAYBACK_TEST_PLUGINS "/playback_fake_folderview.so", target);
    clear_folder_num_keys();
    test::loaded_library library(target.string());
    ASSERT_TRUE(library.loaded()) << library.error();
    auto calls = library.function<int()>("fake_clear_calls");
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls(), 1);

    fs::remove(target);  // the cached export goes on working
    clear_folder_num_keys();
    EXPECT_EQ(calls(), 2);
}

}  // namespace
}  // namespace qs
