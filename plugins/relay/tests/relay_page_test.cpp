// /proxy through the whole program, with the real plug-in library.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>

#include "socket_count.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/staged_program.h"

namespace qs::test {
namespace {

class RelayPage : public ::testing::Test {
protected:
    void start(bool allow_site) {
        program.write_settings(allow_site ? "<Security><RelayHost>127.0.0.1</RelayHost></Security>" : "");
        ASSERT_TRUE(program.start());
    }

    fake_http_server site;
    staged_program program;
};

TEST_F(RelayPage, OutsidePageLandsInTheBlankPageWithoutScripts) {
    start(true);
    EXPECT_EQ(program.get("/proxy").status, 404);
    EXPECT_EQ(program.get("/proxy?").status, 404);

    site.on("/old", fake_response(301).header("Location", "/news?a=1&b=2"));
    site.on("/news?a=1&b=2", fake_response(200, "<h1 onmouseover=go()>Titre</h1><a href=\"javascript:go()\">x</a>"
                                                "<a href=\"suite\">y</a>"));
    http_answer page = program.get("/proxy?" + site.url("/old"));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<td align=center class=message><div class=outside>\n<h1>Titre</h1><a>x</a><a href=\"/proxy?" +
                             site.url("/suite") + "\">y</a></div></td>"),
              std::string::npos)
        << page.body;
    EXPECT_NE(page.body.find("</html>"), std::string::npos);
}

TEST_F(RelayPage, ThisMachineIsOutOfReach) {
    start(false);
    site.on("/", fake_response(200, "private page"));
    for (std::string target : {site.url("/"), "http://localhost:" + std::to_string(program.port()) + "/quit",
                               "http://[::1]:" + std::to_string(program.port()) + "/quit"}) {
        http_answer page = program.get("/proxy?" + target);
        EXPECT_EQ(page.status, 200) << target;
        EXPECT_EQ(page.body.find("private page"), std::string::npos);
    }
    EXPECT_EQ(site.connection_count(), 0);
    EXPECT_EQ(program.get("/about").status, 200) << "the server still runs";
}

// The box's own connection, raw.
class raw_box {
public:
    explicit raw_box(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) ADD_FAILURE() << "connect failed";
    }
    ~raw_box() {
        if (fd_ >= 0) ::close(fd_);
    }
    void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // What arrives until the marker does (the wide wait bound at most).
    std::string read_until(const std::string& marker) {
        std::string received;
        eventually([&] {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) return false;
            char buffer[4096];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) received.append(buffer, size_t(n));
            return n <= 0 || received.find(marker) != std::string::npos;
        });
        return received;
    }
    // Gone without a goodbye: the server's next writes fail.
    void reset() {
        linger hard{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// A box that goes away in the middle of a relayed page that never ends: the
// connection's thread ends its request, lets go of the site, and the server
// goes on serving.
TEST_F(RelayPage, BoxLeavingMidBodyLeavesTheServerRunning) {
    start(true);
    site.on("/endless", fake_response::raw_bytes("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nfirst part ")
                            .then_repeat(std::string(64 * 1024, 'x'), std::chrono::milliseconds(10)));
    raw_box box(program.port());
    box.send("GET /proxy?" + site.url("/endless") + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_NE(box.read_until("first part").find("first part"), std::string::npos) << "the body streams as it arrives";
    box.reset();

    EXPECT_TRUE(eventually([&] { return connections_to(site.port(), program.pid()) == 0; }))
        << "the relay still reads the site";
    EXPECT_EQ(program.get("/about").status, 200);
    site.on("/page", fake_response(200, "<p>next page</p>"));
    EXPECT_NE(program.get("/proxy?" + site.url("/page")).body.find("next page"), std::string::npos)
        << "a relay after it still works";
}

// The box closes its connection while the site sends nothing: the program
// lets go of the site because the box has gone, not because the site's
// silence ends the transfer (which the log would tell as the site's failure).
TEST_F(RelayPage, BoxClosingWhileTheSiteIsSilentEndsTheTransfer) {
    start(true);
    site.on("/silent", fake_response::raw_bytes("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nfirst part")
                           .then_hold());
    {
        raw_box box(program.port());
        box.send("GET /proxy?" + site.url("/silent") + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
        EXPECT_NE(box.read_until("first part").find("first part"), std::string::npos);
        ASSERT_EQ(connections_to(site.port(), program.pid()), 1);
    }
    EXPECT_TRUE(eventually([&] { return connections_to(site.port(), program.pid()) == 0; }));
    const std::string log = temp_folder::read(program.folder.path("Quillstream.log"));
    EXPECT_EQ(log.find("Page extérieure"), std::string::npos) << log;
    EXPECT_EQ(program.get("/about").status, 200);
}

}  // namespace
}  // namespace qs::test
