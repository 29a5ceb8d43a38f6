/*
 * Exercises the fake HTTP server that other tests script, speaking to it over raw loopback TCP so
 * that only its own reading and answering are involved. Answers are set per target with `on`,
 * `on_sequence`, `set_handler` or a fallback, and every request is recorded for later checks of
 * method, target, headers and counts. The tests cover matching by exact target and by path,
 * keep-alive, a delayed answer cut short by destroying the server, and a reserved port that
 * refuses connections until a server listens there.
 */
#include "support/fake_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/eventually.h"

using qs::test::fake_http_server;
using qs::test::fake_response;

namespace {

// Sends raw bytes to the port and reads until the peer closes.
std::string talk(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Every failure to connect, a refused reserved port included, turns into the fixed text
    // "connect failed", which one test compares against.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "connect failed";
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, size_t(n));
    ::close(fd);
    return reply;
}

std::string get(int port, const std::string& target, const std::string& extra = "") {
    // `extra` must end each of its headers with CRLF itself, and the last CRLF closes the header
    // block.
    return talk(port, "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                              extra + "\r\n");
}

}  // namespace

TEST(FakeHttpServer, AnswersScriptsAndRecordsRequests) {
    fake_http_server server;
    server.on("/a", fake_response(200, "<a/>").header("Content-Type", "text/xml"));
    // /a?y=2 matches neither target exactly, so it falls to the script of its path /a, while
    // /a?x=1 finds its own exact script.
    server.on("/a?x=1", fake_response(200, "exact"));

    std::string reply = get(server.port(), "/a?y=2", "X-Test: one\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("Content-Type: text/xml\r\n"), std::string::npos);
    // The script set no length, so the server adds one: 4 is the size of `<a/>`.
    EXPECT_NE(reply.find("Content-Length: 4\r\n"), std::string::npos);
    EXPECT_EQ(reply.substr(reply.size() - 4), "<a/>");
    EXPECT_NE(get(server.port(), "/a?x=1").find("\r\n\r\nexact"), std::string::npos);
    EXPECT_EQ(get(server.port(), "/missing").rfind("HTTP/1.1 404", 0), 0u);

    auto seen = server.requests();
    // The unscripted /missing request is recorded too, which makes three.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/a?y=2");
    EXPECT_EQ(seen[0].path(), "/a");
    EXPECT_EQ(seen[0].query(), "y=2");
    // A lower-case lookup finds X-Test, so header names match regardless of case.
    EXPECT_EQ(seen[0].header("x-test"), "one");
    EXPECT_EQ(seen[0].version, "HTTP/1.1");
}

TEST(FakeHttpServer, SequenceRepeatsItsLastAnswerAndHandlerSeesRequest) {
    fake_http_server server;
    // The answers are 503, then 200, then 200 again. The handler answers only targets that have no
    // script, such as /other?q.
    server.on_sequence("/s", {fake_response(503), fake_response(200, "ready")});
    server.set_handler([](const qs::test::recorded_request& r) {
        return fake_response(200, "echo " + r.target);
    });
    EXPECT_EQ(get(server.port(), "/s").rfind("HTTP/1.1 503", 0), 0u);
    EXPECT_NE(get(server.port(), "/s").find("ready"), std::string::npos);
    EXPECT_NE(get(server.port(), "/s").find("ready"), std::string::npos);
    EXPECT_NE(get(server.port(), "/other?q").find("echo /other?q"), std::string::npos);
}

TEST(FakeHttpServer, KeepsConnectionAliveForSeveralRequests) {
    fake_http_server server;
    server.on("/k", fake_response(200, "k"));
    // Both requests go in one write. The second asks for close, so `talk` returns after both
    // answers.
    std::string reply = talk(server.port(),
                                 "GET /k HTTP/1.1\r\nHost: x\r\n\r\n"
                                 "GET /k HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(server.request_count(), 2u);
    EXPECT_EQ(server.connection_count(), 1);
    // Searching from offset 10 skips the first status line, so a match shows that a second answer
    // came back.
    EXPECT_NE(reply.find("HTTP/1.1 200", 10), std::string::npos);
}

// Only the stop can end the answer's delay.
TEST(FakeHttpServer, StopEndsDelayedAnswersAndHangingClients) {
    auto server = std::make_unique<fake_http_server>();
    server->on("/slow", fake_response(200, "late").after(qs::test::longer_than_any_test));
    int port = server->port();
    std::string answer = "none yet";
    std::thread client([port, &answer] { answer = get(port, "/slow"); });
    // Waiting for the recorded request means the reset happens while the answer is still held
    // back.
    ASSERT_TRUE(server->wait_for_requests(1, qs::test::wait_limit));
    server.reset();
    // The join returns only if destroying the server closed the client's connection.
    client.join();
    EXPECT_EQ(answer.find("late"), std::string::npos) << answer;
}

// A test holds its ports: nothing answers there until a server of its own
// listens on one.
TEST(FakeHttpServer, ReservedPortRefusesConnectionsUntilAServerListensThere) {
    qs::test::reserved_port port;
    EXPECT_EQ(get(port.number(), "/"), "connect failed");
    // The server takes the reserved number, and only now does a connection there succeed.
    fake_http_server server(port.number());
    server.on("/", fake_response(200, "here"));
    EXPECT_NE(get(port.number(), "/").find("\r\n\r\nhere"), std::string::npos);
}
