// /proxy through the whole program, with the real plug-in library.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>

#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/staged_program.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;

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
    site.on("/news?a=1&b=2", fake_response(200, "<h1 onmouseover=go()>Titre</h1><a href=\"javascript:go()\">x</a>"));
    http_answer page = program.get("/proxy?" + site.url("/old"));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<td align=center class=message>\n<h1>Titre</h1><a>x</a></td>"), std::string::npos)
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

// A box that goes away in the middle of a relayed page: the connection's
// thread ends its request and the server goes on serving.
TEST_F(RelayPage, BoxLeavingMidBodyLeavesTheServerRunning) {
    start(true);
    site.on("/long", fake_response(200, "first part ").then_after(300ms, std::string(4 << 20, 'x')));

    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(uint16_t(program.port()));
    inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer), 0);
    std::string request = "GET /proxy?" + site.url("/long") + " HTTP/1.0\r\nHost: box\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    auto until = std::chrono::steady_clock::now() + 30s;
    while (received.find("first part") == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received.append(buffer, size_t(n));
    }
    EXPECT_NE(received.find("first part"), std::string::npos) << "the body streams as it arrives";
    // Gone without a goodbye: the server's next writes fail.
    linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);

    // The server has ended that request once it logs it: its writes to the
    // box failed.
    const std::string request_line = "GET /proxy?" + site.url("/long") + " HTTP/1.0";
    EXPECT_TRUE(eventually([&] {
        return temp_folder::read(program.folder.path("Quillstream.log")).find(request_line) != std::string::npos;
    })) << temp_folder::read(program.folder.path("Quillstream.log"));
    EXPECT_EQ(program.get("/about").status, 200);
    EXPECT_EQ(program.get("/proxy?" + site.url("/long")).status, 200) << "a relay after it still works";
}

}  // namespace
}  // namespace qs::test
