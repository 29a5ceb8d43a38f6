/*
 * Runs single VLC commands over HTTP and over the RC socket, with the fixture's fake HTTP server
 * standing in for VLC at the port named by QS_VLC_HTTP_PORT and with "secret" as the HTTP
 * password. A command counts as sent on any HTTP answer except 401. A dropped answer counts as
 * sent only for "shutdown", and a late or absent server fails. "close" stops the slideshow, sends
 * "shutdown" once and last, and ends the VLC process, while other words only travel as they are.
 * RC commands go as one CRLF-ended line, or raise estream when no socket is there.
 */
#include <algorithm>
#include <csignal>

#include "base/errors.h"
#include "platform/child_process.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_link.h"
#include "support/fake_rc_socket.h"
#include "support/manual_clock.h"
#include "vlc_fixture.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;
using vlc_commands = vlc_fixture;

// Percent sequences already in the command reach the target unchanged, so the caller does all the
// encoding.
TEST_F(vlc_commands, CommandGoesIntoTheUrlAsItIsWithOurPassword) {
    vlc.on("/control.html", fake_response(200, "<control>ok</control>"));
    EXPECT_TRUE(run_vlc_command_http("add&mrl=C%3A%5C%5CTemp%5C%5Cquillstream.m3u"));
    auto seen = vlc.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/control.html?control=add&mrl=C%3A%5C%5CTemp%5C%5Cquillstream.m3u");
    // Basic auth, empty user name, the secret as password: ":secret".
    EXPECT_EQ(seen[0].header("Authorization"), "Basic OnNlY3JldA==");
}

TEST_F(vlc_commands, RefusedPasswordIsAFailedCommand) {
    vlc.on("/control.html", fake_response(401, "Unauthorized"));
    EXPECT_FALSE(run_vlc_command_http("stop"));
}

// The same dropped answer fails "stop" but passes "shutdown", because a VLC told to quit may close
// the connection before it answers.
TEST_F(vlc_commands, VlcQuittingBeforeItsAnswerHasObeyedShutdownOnly) {
    vlc.on("/control.html", fake_response::dropped());
    EXPECT_FALSE(run_vlc_command_http("stop"));
    EXPECT_TRUE(run_vlc_command_http("shutdown"));
}

TEST_F(vlc_commands, AnyOtherAnswerCountsAsSent) {
    for (int status : {200, 404, 500}) {
        vlc.on("/control.html", fake_response(status, "x"));
        EXPECT_TRUE(run_vlc_command_http("stop")) << status;
    }
}

// The answer is held back for 30 s, so the call must give up on its own time limit; the lower
// bound leaves slack for timers.
TEST_F(vlc_commands, SilentOrAbsentVlcFails) {
    vlc.on("/control.html", fake_response(200, "late").after(30s));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(run_vlc_command_http("next"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4500ms);  // it gave VLC its 5 s

    // The port is reserved but never listened on, so connecting is refused rather than left
    // waiting.
    reserved_port absent;  // nothing listens there
    setenv("QS_VLC_HTTP_PORT", absent.text().c_str(), 1);
    EXPECT_FALSE(run_vlc_command_http("next"));
}

TEST_F(vlc_commands, CloseStopsTheSlideshowThenSendsShutdownThenEndsVlc) {
    manual_clock clock;
    vlc.on("/control.html", fake_response(200, "ok"));
    pid_t pid = pid_t(start_stand_in_vlc());
    ASSERT_GT(pid, 0);
    start_slideshow(-1);  // "next" at every step
    // Waiting for two requests proves the slideshow timer has really fired before "close" is sent.
    ASSERT_TRUE(vlc.wait_for_requests(2, 30s));

    EXPECT_TRUE(run_vlc_command_http("close"));
    EXPECT_FALSE(slideshow_running());
    EXPECT_TRUE(clock.readers_ended()) << "a timer still runs: a \"next\" may follow the shutdown";
    EXPECT_EQ(vlc_process_id(), 0);
    EXPECT_NE(::kill(pid, 0), 0);  // ended and reaped
    auto seen = targets();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "/control.html?control=shutdown");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "/control.html?control=shutdown"), 1);
}

// The match is exact and case-sensitive; both words still go to VLC unchanged, and the process is
// left running.
TEST_F(vlc_commands, OnlyTheExactWordsCloseAndShutdownEndVlc) {
    vlc.on("/control.html", fake_response(200, "ok"));
    pid_t pid = pid_t(start_stand_in_vlc());
    run_vlc_command_http("closeall");
    run_vlc_command_http("Close");
    EXPECT_EQ(targets(), (std::vector<std::string>{"/control.html?control=closeall",
                                                   "/control.html?control=Close"}));
    EXPECT_EQ(vlc_process_id(), pid);
    EXPECT_FALSE(process_ended(pid));
}

TEST_F(vlc_commands, RcSendsExactlyTheLineThenCloses) {
    // Tried once with no greeting and once with a prompt-style banner, so reading or ignoring what
    // VLC prints first cannot change the line sent.
    for (std::string greeting : {"", "VLC media player 3.0\r\nRemote control interface initialized.\r\n> "}) {
        fake_rc_socket rc(vlc_rc_socket_path(), greeting);
        EXPECT_TRUE(run_vlc_command_rc("chapter_n"));
        ASSERT_TRUE(rc.wait_for_connections(1));
        EXPECT_EQ(rc.received(), (std::vector<std::string>{"chapter_n\r\n"}));
    }
}

// With no socket at the path, the failure is an exception, not a false result.
TEST_F(vlc_commands, RcWithoutVlcRaisesAStreamError) {
    EXPECT_THROW(run_vlc_command_rc("chapter_p"), estream);
}

}  // namespace
}  // namespace qs::test
