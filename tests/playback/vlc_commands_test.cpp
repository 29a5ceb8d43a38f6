#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "base/errors.h"
#include "platform/child_process.h"
#include "playback/vlc_commands.h"
#include "support/manual_clock.h"
#include "vlc_fixture.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;
using vlc_commands = vlc_fixture;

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

TEST_F(vlc_commands, SilentOrAbsentVlcFails) {
    vlc.on("/control.html", fake_response(200, "late").after(30s));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(run_vlc_command_http("next"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4500ms);  // it gave VLC its 5 s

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

// Accepts one connection on 127.0.0.1, optionally greets like VLC's RC
// interface, and keeps every byte until the peer closes.
class fake_rc_listener {
public:
    explicit fake_rc_listener(std::string greeting) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 1);
        socklen_t size = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this, greeting] {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            ::send(c, greeting.data(), greeting.size(), MSG_NOSIGNAL);
            char buffer[256];
            ssize_t n;
            while ((n = ::recv(c, buffer, sizeof buffer, 0)) > 0) received.append(buffer, n);
            ::close(c);
        });
    }
    ~fake_rc_listener() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    std::string wait_received() {
        thread_.join();
        return received;
    }

    int port = 0;
    std::string received;

private:
    int fd_ = -1;
    std::thread thread_;
};

TEST_F(vlc_commands, RcSendsExactlyTheLineThenCloses) {
    for (std::string greeting : {"", "VLC media player 3.0\r\nCommand Line Interface initialized.\r\n> "}) {
        fake_rc_listener rc(greeting);
        setenv("QS_VLC_RC_PORT", std::to_string(rc.port).c_str(), 1);
        EXPECT_TRUE(run_vlc_command_rc("chapter_n"));
        EXPECT_EQ(rc.wait_received(), "chapter_n\r\n");
    }
}

TEST_F(vlc_commands, RcWithoutVlcRaisesAStreamError) {
    EXPECT_THROW(run_vlc_command_rc("chapter_p"), estream);
}

}  // namespace
}  // namespace qs::test
