#include <csignal>
#include <fstream>

#include "platform/child_process.h"
#include "playback/playlist.h"
#include "playback/server_folder.h"
#include "playback/vlc_link.h"
#include "playback/vlc_options.h"
#include "playback/vlc_play.h"
#include "support/scoped_env.h"
#include "util/log.h"
#include "support/eventually.h"
#include "vlc_fixture.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;
using vlc_process_start = vlc_fixture;

TEST(split_command_words, SplitsLikeAShellWithoutExpanding) {
    struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  --fullscreen  ", {"--fullscreen"}},
        {"--a 1\t--b", {"--a", "1", "--b"}},
        {"--dst \"/tmp/a b\"", {"--dst", "/tmp/a b"}},
        {"'--x=$HOME' \"$HOME\"", {"--x=$HOME", "$HOME"}},
        {"a\\ b \"q\\\"x\\\\y\\n\"", {"a b", "q\"x\\y\\n"}},
        {"--s=#std{dst='a;b'}", {"--s=#std{dst=a;b}"}},
        {"'' x", {"", "x"}},
        {"\"open", {"open"}},
        {"`id` $(id) ;rm", {"`id`", "$(id)", ";rm"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_command_words(c.text), c.words) << c.text;
}

// HTTP on loopback, RC on a socket of the server's private folder, and the
// password in the options file: nothing on the command line, which every
// local user can read, opens VLC to them.
TEST_F(vlc_process_start, ArgumentsKeepBothInterfacesPrivateAndNoPasswordOnTheCommandLine) {
    setenv("QS_VLC_HTTP_PORT", "18181", 1);
    EXPECT_EQ(vlc_arguments("--fullscreen --x \"a b\"", false, "/opt/q/http_vlc", "/tmp/q/vlc-rc", "/tmp/q/vlc-options"),
              (std::vector<std::string>{"-I", "dummy", "--extraintf", "http:oldrc", "--http-host", "127.0.0.1",
                                        "--http-port", "18181", "--http-src", "/opt/q/http_vlc", "--rc-fake-tty",
                                        "--rc-unix", "/tmp/q/vlc-rc", "--config", "/tmp/q/vlc-options",
                                        "--fullscreen", "--x", "a b"}));
    // Visible: VLC's window, or none where it cannot open one (its fallback
    // read commands from a standard input at its end, and quit).
    auto visible = vlc_arguments("", true, "/opt/q/http_vlc", "/tmp/q/vlc-rc", "/tmp/q/vlc-options");
    EXPECT_EQ(std::vector<std::string>(visible.begin(), visible.begin() + 3),
              (std::vector<std::string>{"-I", "qt,dummy", "--extraintf"}));
    EXPECT_EQ(visible.size(), 15u);
}

// Tests move the stream port through the environment: only a network
// destination of the http access moves, its host and path kept; a file
// (whatever the access) and a UDP destination stay as the settings give them.
TEST_F(vlc_process_start, StreamPortMovesThroughTheEnvironmentOnly) {
    struct {
        std::string options, moved;  // moved: the last word with QS_VLC_STREAM_PORT=18083
    } rows[] = {
        {"--sout-standard-access=http --sout-standard-dst=0.0.0.0:8083/film.ts",
         "--sout-standard-dst=0.0.0.0:18083/film.ts"},
        {"--sout-standard-access=http --sout-standard-dst=[::]:8083", "--sout-standard-dst=[::]:18083"},
        {"--sout-standard-access=http --sout-standard-dst=[::1]", "--sout-standard-dst=[::1]:18083"},
        {"--sout-standard-access=http --sout-standard-dst=box", "--sout-standard-dst=box:18083"},
        {"--sout-standard-access=HTTP --sout-standard-dst=:8083", "--sout-standard-dst=:18083"},
        {"--sout-standard-access http --sout-standard-dst 0.0.0.0:8083", "0.0.0.0:18083"},
        {"--sout-standard-access=http --sout-standard-dst=/tmp/out.ts", "--sout-standard-dst=/tmp/out.ts"},
        {"--sout-standard-access=file --sout-standard-dst=/tmp/out.ts", "--sout-standard-dst=/tmp/out.ts"},
        {"--sout-standard-access=udp --sout-standard-dst=box:1234", "--sout-standard-dst=box:1234"},
        {"--sout-standard-dst=0.0.0.0:8083", "--sout-standard-dst=0.0.0.0:8083"},  // no access: a file
        {"--sout-standard-access=udp --sout-standard-access=http --sout-standard-dst=box:1234",
         "--sout-standard-dst=box:18083"},  // the last access counts
        {"--sout-standard-access=http --sout-standard-dst=box:1234 --other=1:2/x", "--other=1:2/x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        unsetenv("QS_VLC_STREAM_PORT");
        const std::string last = vlc_arguments(row.options, true, "/h", "/rc", "/o").back();
        setenv("QS_VLC_STREAM_PORT", "18083", 1);
        EXPECT_EQ(vlc_arguments(row.options, true, "/h", "/rc", "/o").back(), row.moved);
        setenv("QS_VLC_STREAM_PORT", "x", 1);
        EXPECT_EQ(vlc_arguments(row.options, true, "/h", "/rc", "/o").back(), last);
        unsetenv("QS_VLC_STREAM_PORT");
    }
}

TEST_F(vlc_process_start, StartsTheConfiguredProgramWithAnArgumentVector) {
    set("VLC", "Path", fake_vlc_program());
    set("VLC", "Options", "--sout-standard-dst \"/tmp/a b\" '--x=$HOME'");
    set("VLC", "Visible", "0");
    vlc.on_sequence("/status.html", {fake_response(401), fake_response(200)});
    std::string log = folder.path("test.log");
    open_log(log, false);
    start_vlc("");
    std::string args = wait_for_file("args.txt");
    wait_vlc_start_threads();
    close_log();

    const std::string options_file = get_server_temp_dir() + "vlc-options";
    std::string expected = "-I\ndummy\n--extraintf\nhttp:oldrc\n--http-host\n127.0.0.1\n--http-port\n" +
                           std::to_string(vlc.port()) + "\n--http-src\n" + folder.path("http_vlc") +
                           "\n--rc-fake-tty\n--rc-unix\n" + vlc_rc_socket_path() + "\n--config\n" + options_file +
                           "\n--sout-standard-dst\n/tmp/a b\n--x=$HOME\n";
    EXPECT_EQ(args, expected);
    // The password is in the options file, which only this user can read.
    EXPECT_NE(temp_folder::read(options_file).find("\nhttp-password=secret\n"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(options_file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(vlc_rc_socket_path().rfind(get_server_temp_dir(), 0), 0u);
    // The control page learns our playlist's path, and its items', from VLC's environment.
    EXPECT_EQ(wait_for_file("playlist_variable.txt"), get_playlist_path() + "\n" + get_vlc_items_path());
    EXPECT_GT(vlc_process_id(), 0);
    // No MRL: only its status was looked at, no command sent.
    for (const auto& t : targets()) EXPECT_EQ(t, "/status.html");

    std::string text = temp_folder::read(log);
    EXPECT_NE(text.find("Démarrage de VLC: " + folder.path("fake-vlc") + " -I dummy"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << "the password must never be logged";
}

// VLC reads only the options file: it keeps the user's own preferences, with
// our password in place of any other, and does not ask its first-start
// question at every start.
TEST(VlcOptionsFile, KeepsTheUsersPreferencesWithOnlyOurPassword) {
    temp_folder folder;
    scoped_env config("XDG_CONFIG_HOME", folder.path("config"));
    const std::string file = folder.path("vlc-options");
    struct {
        const char* preferences;  // nullptr: the user has none
        const char* options;
    } cases[] = {
        {nullptr, "[lua]\nhttp-password=s3cret\n[qt]\nqt-privacy-ask=0\n"},
        {"[core]\nvolume-step=12\n[lua]\nhttp-password=theirs\n #http-password=comment\n http-password = x\n",
         "[core]\nvolume-step=12\n[lua]\n #http-password=comment\n[lua]\nhttp-password=s3cret\n[qt]\n"
         "qt-privacy-ask=0\n"},
        {"[qt]\nqt-privacy-ask=1\n", "[qt]\nqt-privacy-ask=1\n[lua]\nhttp-password=s3cret\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder.path("config"));
        if (c.preferences) folder.write("config/vlc/vlcrc", c.preferences);
        ASSERT_TRUE(write_vlc_options_file(file, "s3cret"));
        EXPECT_EQ(temp_folder::read(file), c.options);
        EXPECT_EQ(std::filesystem::status(file).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // A password that would end its line could add options of its own.
    EXPECT_FALSE(write_vlc_options_file(file, "pw\nextraintf=telnet"));
}

// Each way a start can fail leaves its reason in the log, and no VLC.
TEST_F(vlc_process_start, FailedStartIsLoggedWithItsReason) {
    vlc.on("/status.html", fake_response(401));  // nothing answers with our password
    std::string not_executable = folder.write("not-executable", "#!/bin/sh\nexec sleep 60\n");
    std::string not_a_program = folder.write("not-a-program", "plain text\n");
    std::filesystem::permissions(not_a_program, std::filesystem::perms::owner_all);
    std::string bad_options = folder.write("exits", "#!/bin/sh\necho 'unknown option' >&2\nexit 3\n");
    std::filesystem::permissions(bad_options, std::filesystem::perms::owner_all);
    struct {
        std::string program;
        std::string reason;
    } cases[] = {
        {folder.path("no-such-vlc"), "VLC n'a pas pu être démarré (" + folder.path("no-such-vlc") +
                                         ") : programme introuvable"},
        {not_executable, "VLC n'a pas pu être démarré (" + not_executable + ") : programme non exécutable"},
        {folder.path("tmp"), "VLC n'a pas pu être démarré (" + folder.path("tmp") + ") : programme non exécutable"},
        {not_a_program, "VLC n'a pas pu être démarré (" + not_a_program +
                            ") : fichier qui n'est pas un programme"},
        // VLC's own words, in its messages file, say why.
        {bad_options, "VLC s'est arrêté dès son démarrage (" + bad_options +
                          ", code de sortie 3) ; ses messages sont dans vlc.log"},
    };
    std::string log = folder.path("test.log");
    for (const auto& c : cases) {
        set("VLC", "Path", c.program);
        open_log(log, false);
        EXPECT_EQ(ensure_vlc_running(), vlc_start_outcome::failed) << c.program;
        close_log();
        EXPECT_EQ(vlc_process_id(), 0) << c.program;
        std::string text = temp_folder::read(log);
        EXPECT_NE(text.find(": Erreur: " + c.reason + "\r\n"), std::string::npos) << text;
    }
}

// Page views that all find no VLC start exactly one: the others wait for it.
TEST_F(vlc_process_start, ConcurrentStartsMakeOneVlc) {
    std::string starts = folder.path("starts.txt");
    std::string program = folder.write("counting-vlc", "#!/bin/sh\necho started >> '" + starts + "'\nexec sleep 60\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    set("VLC", "Path", program);
    vlc.on_sequence("/status.html", {fake_response(401), fake_response(401), fake_response(200)});
    std::vector<std::thread> pages;
    std::atomic<int> failed{0};
    for (int i = 0; i < 8; ++i)
        pages.emplace_back([&failed] {
            if (ensure_vlc_running() == vlc_start_outcome::failed) ++failed;
        });
    for (auto& page : pages) page.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(temp_folder::read(starts), "started\n");
    EXPECT_GT(vlc_process_id(), 0);
}

// A VLC whose interface never answers does not keep a stop waiting: the start
// gives up at once and its process goes.
TEST_F(vlc_process_start, StopCutsAHangingStartShort) {
    set("VLC", "Path", fake_vlc_program());
    vlc.on("/status.html", fake_response(200, "late").after(30s));
    std::atomic<bool> done{false};
    vlc_start_outcome outcome = vlc_start_outcome::started;
    std::thread page([&] {
        outcome = ensure_vlc_running();
        done = true;
    });
    // Its process runs (the program may see it a moment after it started).
    const bool started = !wait_for_file("args.txt").empty() && eventually([] { return vlc_process_id() > 0; });
    int64_t pid = vlc_process_id();
    close_vlc_starts();
    page.join();
    ASSERT_TRUE(started);
    ASSERT_GT(pid, 0);
    // Given up, not answered (30 s); and cut short: a start that reached its
    // own limit (20 s) keeps its process for the next play.
    EXPECT_EQ(outcome, vlc_start_outcome::failed);
    EXPECT_EQ(vlc_process_id(), 0);
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the process of the start that gave up is ended";
    EXPECT_EQ(ensure_vlc_running(), vlc_start_outcome::failed) << "no start while the program stops";
    vlc.stop();  // its late answers end with it
}

TEST_F(vlc_process_start, StopEndsOnlyTheProcessItStarted) {
    pid_t other = spawn_process("/bin/sleep", {"60"});
    stop_vlc();  // started nothing: ends nothing, by name or otherwise
    EXPECT_FALSE(process_ended(other));
    EXPECT_TRUE(terminate_process(other, 1s));
}

TEST_F(vlc_process_start, PasswordIsMadeOnceWhenEmpty) {
    set("VLC", "HttpPassword", "");
    ensure_vlc_http_password();
    std::string made = vlc_http_password();
    EXPECT_EQ(made.size(), 32u);
    EXPECT_EQ(made.find_first_not_of("0123456789abcdef"), std::string::npos);
    ensure_vlc_http_password();
    EXPECT_EQ(vlc_http_password(), made);
}

TEST(child_process, TerminateKillsAChildThatIgnoresTerm) {
    temp_folder dir;
    const std::string ready = dir.path("ready");
    // It says so once TERM is ignored; sleep keeps ignoring it.
    pid_t pid = spawn_process("/bin/sh", {"-c", "trap '' TERM; : > \"$1\"; exec sleep 60", "sh", ready});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(ready); }));
    EXPECT_TRUE(terminate_process(pid, 300ms));
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST(child_process, NeverSignalsAProcessThatIsNotOurs) {
    EXPECT_FALSE(terminate_process(1, 10ms));
    EXPECT_FALSE(terminate_process(0, 10ms));
}

TEST(child_process, ChildGetsOurEnvironmentWithTheAddedVariables) {
    setenv("QS_TEST_KEPT", "kept", 1);
    setenv("QS_TEST_REPLACED", "old", 1);
    pid_t pid = spawn_process("/bin/sh", {"-c", "test \"$QS_TEST_KEPT/$QS_TEST_REPLACED\" = 'kept/a;b $(x)'"},
                              {"QS_TEST_REPLACED=a;b $(x)"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wait_process(pid), 0);
    unsetenv("QS_TEST_KEPT");
    unsetenv("QS_TEST_REPLACED");
}

TEST(child_process, ArgumentsReachTheProgramAsWordsUninterpreted) {
    pid_t pid = spawn_process("/usr/bin/test", {"a;b $(x) *", "=", "a;b $(x) *"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wait_process(pid), 0);
    temp_folder dir;
    EXPECT_EQ(spawn_process(dir.path("missing"), {}), 0);
}

}  // namespace
}  // namespace qs::test
