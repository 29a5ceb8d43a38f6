#include <gtest/gtest.h>

#include "server_harness.h"

namespace qs::test {
namespace {

enum outcome { kept_open, closed_after, dropped };

struct exchange {
    const char* name;
    std::string request;
    std::string expected;  // with the Date value masked
    outcome after;
};

std::string head(const char* status_line, const char* connection, const std::string& body,
                 bool with_length = true) {
    std::string h = std::string(status_line) + "\r\nDate: *\r\nServer: Quillstream/1.0 (Win32)\r\n";
    if (connection) h += std::string("Connection: ") + connection + "\r\n";
    if (with_length) h += "Content-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    return h + "\r\n";
}

class ServerTest : public ::testing::Test {
protected:
    running_server server;

    std::string not_found(const std::string& path) {
        std::string message = "The requested object " + path + " was not found on this server.";
        return error_body("404 Not found", message.substr(0, 1023), server.footer_host());
    }
    std::string bad_request() {
        return error_body("400 Bad request", "Your browser sent a request that this server could not understand.",
                          server.footer_host());
    }
};

TEST_F(ServerTest, AnswersEachRawRequestWithExactBytesAndConnectionOutcome) {
    const std::string missing = not_found("/missing");
    const std::string bad = bad_request();
    const std::string long_path = "/" + std::string(4094, 'a');  // 4095 characters
    const std::string too_long_path = "/" + std::string(4095, 'a');
    const std::string long_missing = not_found(long_path);
    const std::string too_long = error_body(
        "414 Request-URI too long", "The request-URI string sent by your browser is too long.", server.footer_host());
    const std::string post = error_body("405 Method not allowed", "Method POST not allowed for this resource",
                                        server.footer_host());
    const std::string host = "Host: localhost\r\n";
    auto header_lines = [](int count, size_t size) {
        std::string lines;
        for (int i = 0; i < count; ++i) lines += "X-" + std::to_string(i) + ": " + std::string(size, 'v') + "\r\n";
        return lines;
    };

    const exchange table[] = {
        {"1.1 keeps the connection without a Connection header",
         "GET /missing HTTP/1.1\r\n" + host + "\r\n", head("HTTP/1.1 404 Not found", nullptr, missing) + missing,
         kept_open},
        {"1.0 closes", "GET /missing HTTP/1.0\r\n" + host + "\r\n",
         head("HTTP/1.0 404 Not found", "close", missing) + missing, closed_after},
        {"1.0 asking keep-alive keeps it",
         "GET /missing HTTP/1.0\r\n" + host + "Connection: Keep-Alive\r\n\r\n",
         head("HTTP/1.0 404 Not found", "keep-alive", missing) + missing, kept_open},
        {"1.1 asking close closes", "GET /missing HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
         head("HTTP/1.1 404 Not found", "close", missing) + missing, closed_after},
        {"HEAD gets headers only", "HEAD /missing HTTP/1.1\r\n" + host + "\r\n",
         head("HTTP/1.1 404 Not found", nullptr, "", false), kept_open},
        {"HTTP/0.9 gets the body only", "GET /missing\r\n", missing, closed_after},
        {"empty lines before the request line are skipped", "\r\n\r\nGET /missing HTTP/1.1\r\n" + host + "\r\n",
         head("HTTP/1.1 404 Not found", nullptr, missing) + missing, kept_open},
        {"1.1 without Host", "GET /missing HTTP/1.1\r\n\r\n", head("HTTP/1.1 400 Bad request", "close", bad) + bad,
         closed_after},
        {"1.0 without Host", "GET /missing HTTP/1.0\r\n\r\n", head("HTTP/1.0 400 Bad request", "close", bad) + bad,
         closed_after},
        {"absolute URI needs no Host", "GET http://127.0.0.1:1/missing HTTP/1.1\r\n\r\n",
         head("HTTP/1.1 404 Not found", nullptr, missing) + missing, kept_open},
        {"relative URI without a leading slash", "GET missing HTTP/1.1\r\n" + host + "\r\n",
         head("HTTP/1.1 400 Bad request", "close", bad) + bad, closed_after},
        {"lower-case method", "get /missing HTTP/1.1\r\n" + host + "\r\n",
         head("HTTP/1.0 400 Bad request", "close", bad) + bad, closed_after},
        {"POST gets 405 with Allow", "POST /missing HTTP/1.1\r\n" + host + "\r\n",
         "HTTP/1.0 405 Method not allowed\r\nDate: *\r\nServer: Quillstream/1.0 (Win32)\r\nConnection: "
         "close\r\nAllow: GET, HEAD\r\nContent-Type: text/html\r\nContent-Length: " +
             std::to_string(post.size()) + "\r\n\r\n" + post,
         closed_after},
        {"blank after the version", "GET /missing HTTP/1.1 \r\n" + host + "\r\n",
         head("HTTP/1.1 400 Bad request", "close", bad) + bad, closed_after},
        {"tab between method and URI drops", "GET\t/missing HTTP/1.1\r\n" + host + "\r\n", "", dropped},
        {"tab between URI and version drops", "GET /missing\tHTTP/1.1\r\n" + host + "\r\n", "", dropped},
        {"HTTP/1.9 is answered as 1.1", "GET /missing HTTP/1.9\r\n" + host + "\r\n",
         head("HTTP/1.1 404 Not found", nullptr, missing) + missing, kept_open},
        {"HTTP/2.0 is refused", "GET /missing HTTP/2.0\r\n" + host + "\r\n",
         head("HTTP/1.0 400 Bad request", "close", bad) + bad, closed_after},
        {"URI of 4095 characters", "GET " + long_path + " HTTP/1.1\r\n" + host + "\r\n",
         head("HTTP/1.1 404 Not found", nullptr, long_missing) + long_missing, kept_open},
        {"URI of 4096 characters", "GET " + too_long_path + " HTTP/1.1\r\n" + host + "\r\n",
         head("HTTP/1.0 414 Request-URI too long", "close", too_long) + too_long, closed_after},
        {"folded header value is joined",
         "GET /missing HTTP/1.1\r\n" + host + "If-Modified-Since: Sun, 06 Nov\r\n 1994 08:49:37 GMT\r\n\r\n",
         head("HTTP/1.1 404 Not found", nullptr, missing) + missing, kept_open},
        {"undecodable If-Modified-Since", "GET /missing HTTP/1.1\r\n" + host + "If-Modified-Since: soon\r\n\r\n",
         head("HTTP/1.1 400 Bad request", "close", bad) + bad, closed_after},
        {"header without colon", "GET /missing HTTP/1.1\r\n" + host + "Broken\r\n\r\n",
         head("HTTP/1.1 400 Bad request", "close", bad) + bad, closed_after},
        // Endless distinct header lines grew the server by gigabytes.
        {"100 header lines", "GET /missing HTTP/1.1\r\n" + host + header_lines(99, 8) + "\r\n",
         head("HTTP/1.1 404 Not found", nullptr, missing) + missing, kept_open},
        {"101 header lines", "GET /missing HTTP/1.1\r\n" + host + header_lines(100, 8) + "\r\n",
         head("HTTP/1.1 400 Bad request", "close", bad) + bad, closed_after},
        {"head of 60 KB", "GET /missing HTTP/1.1\r\n" + host + header_lines(15, 4000) + "\r\n",
         head("HTTP/1.1 404 Not found", nullptr, missing) + missing, kept_open},
        {"head over 64 KB", "GET /missing HTTP/1.1\r\n" + host + header_lines(17, 4000) + "\r\n",
         head("HTTP/1.1 400 Bad request", "close", bad) + bad, closed_after},
    };
    for (const exchange& row : table) {
        SCOPED_TRACE(row.name);
        raw_client client(server.port);
        client.send(row.request);
        if (row.after == kept_open) {
            EXPECT_EQ(mask_date(client.read_exactly(row.expected.size() + 28)), row.expected);
            // The same connection serves the next request.
            client.send("GET /again HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
            std::string again = not_found("/again");
            EXPECT_EQ(mask_date(client.read_all()), head("HTTP/1.1 404 Not found", "close", again) + again);
        } else {
            EXPECT_EQ(mask_date(client.read_all()), row.expected);
        }
        EXPECT_TRUE(client.closed());
    }
}

TEST_F(ServerTest, LogsEveryResponseWithAddressRequestLineAndReferer) {
    raw_client client(server.port);
    client.send("GET /missing HTTP/1.1\r\nHost: localhost:1\r\nReferer: http://localhost:1/list?path=x\r\nConnection: close\r\n\r\n");
    client.read_all();
    client.close();
    EXPECT_TRUE(eventually([&] {
        return server.log().find(": Réponse avec code 404 : [127.0.0.1] [GET /missing HTTP/1.1] [/list?path=x]\r\n") !=
               std::string::npos;
    })) << server.log();
}

TEST_F(ServerTest, LiveConnectionsShowAddressStateAndRequestLine) {
    raw_client idle(server.port);
    ASSERT_TRUE(eventually([] {
        auto live = connection_threads.live_connections();
        return live.size() == 1 && live[0].address.text() == "127.0.0.1" && live[0].state == state_read &&
               live[0].request_line.empty();
    }));
    idle.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    idle.read_response();
    EXPECT_TRUE(eventually([] {
        auto live = connection_threads.live_connections();
        return live.size() == 1 && live[0].state == state_wait && live[0].request_line == "GET /missing HTTP/1.1" &&
               live[0].serial >= 1;
    }));
}

TEST_F(ServerTest, ThirtyFirstConnectionGets503AndSixtyFirstIsClosedUnanswered) {
    std::vector<std::unique_ptr<raw_client>> idle;
    for (int i = 0; i < 30; ++i) idle.push_back(std::make_unique<raw_client>(server.port));

    const std::string overloaded = error_body(
        "503 Service unavailable", "The server is overloaded. Please, try again later.", server.footer_host());
    const std::string expected = head("HTTP/1.0 503 Service unavailable", "close", overloaded) + overloaded;
    // Connections 31 to 60 get the 503 page; the server waits for them to
    // close, so they stay counted while we hold them.
    std::vector<std::unique_ptr<raw_client>> refused;
    for (int i = 0; i < 30; ++i) {
        refused.push_back(std::make_unique<raw_client>(server.port));
        ASSERT_EQ(mask_date(refused.back()->read_exactly(expected.size() + 28, 3000ms)), expected) << i;
    }
    raw_client sixty_first(server.port);
    EXPECT_EQ(sixty_first.read_all(), "");
    EXPECT_TRUE(sixty_first.closed());
    EXPECT_TRUE(eventually([&] {
        return server.log().find(": critical number of clients reached (30 * 2), aborting connection\r\n") !=
               std::string::npos;
    }));

    // Once they are gone, the server serves again.
    idle.clear();
    refused.clear();
    ASSERT_TRUE(eventually([] { return live_client_count == 0; }, 20000ms));
    EXPECT_NE(server.log().find(": Réponse avec code 503 : [127.0.0.1] [] []\r\n"), std::string::npos);
    raw_client later(server.port);
    later.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_NE(later.read_response().find("HTTP/1.1 404 Not found\r\n"), std::string::npos);
}

// The limit was checked before every request and counted the newcomer: one
// client too many made the 30 already served get 503 on their next request.
TEST_F(ServerTest, KeptAliveClientsKeepBeingServedWhileAThirtyFirstGets503) {
    server.folder.write("page.html", "served");
    const std::string request = "GET /page.html HTTP/1.1\r\nHost: localhost\r\n\r\n";
    std::vector<std::unique_ptr<raw_client>> served;
    for (int i = 0; i < 30; ++i) {
        served.push_back(std::make_unique<raw_client>(server.port));
        served.back()->send(request);
        ASSERT_EQ(served.back()->read_response().substr(0, 15), "HTTP/1.1 200 OK") << i;
    }
    // Held open after its answer, so it stays counted while the others ask.
    raw_client newcomer(server.port);
    EXPECT_NE(newcomer.read_exactly(35, 3000ms).find(" 503 Service unavailable"), std::string::npos);
    ASSERT_EQ(live_client_count, 31);
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < served.size(); ++i) {
            served[i]->send(request);
            std::string answer = served[i]->read_response();
            ASSERT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << "client " << i << ": " << answer;
            EXPECT_TRUE(answer.ends_with("served"));
        }
    }
}

// A refused client is dropped as soon as it is accepted: nothing of it is
// read, it holds no thread, and it never gets the overload page.
TEST_F(ServerTest, RefusedAddressIsDroppedBeforeAnythingIsReadOrCounted) {
    std::vector<std::unique_ptr<raw_client>> idle;
    for (int i = 0; i < 30; ++i) idle.push_back(std::make_unique<raw_client>(server.port));
    ASSERT_TRUE(eventually([] { return live_client_count == 30; }));

    raw_client stranger(server.port, "127.0.0.2");
    auto connected = steady::now();
    EXPECT_EQ(stranger.read_all(), "");  // not even a 503 page
    EXPECT_TRUE(stranger.closed());
    EXPECT_LT(steady::now() - connected, 1000ms) << "closed without waiting for a request";
    EXPECT_EQ(live_client_count, 30);
    EXPECT_TRUE(eventually([&] {
        std::string log = server.log();
        size_t refusal = log.find(": Requête provenant de [127.0.0.2] refusée\r\n");
        size_t code = log.find(": Réponse avec code 1 : [127.0.0.2] [] []\r\n");
        return refusal != std::string::npos && code != std::string::npos && refusal < code;
    })) << server.log();
}

TEST_F(ServerTest, QuitEndsTheLoopPromptlyAndEndsLiveConnections) {
    raw_client idle(server.port);
    raw_client kept(server.port);
    kept.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    kept.read_response();
    auto took = server.stop();
    EXPECT_LT(took.count(), 600);
    EXPECT_EQ(live_client_count, 0);
    EXPECT_EQ(kept.read_all(1000ms), "");
    EXPECT_TRUE(kept.closed());
    EXPECT_TRUE(idle.read_all(1000ms).empty());
    EXPECT_TRUE(idle.closed());
}

TEST_F(ServerTest, QuitRequestGetsItsAnswerWhileTheServerStops) {
    raw_client idle(server.port);
    raw_client client(server.port);
    auto asked = steady::now();
    client.send("GET /quit HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(mask_date(client.read_all()),
              "HTTP/1.1 200 OK\r\nDate: *\r\nServer: Quillstream/1.0 (Win32)\r\nConnection: close\r\n"
              "Content-Type: text/html\r\n\r\nOK");
    client.close();
    server.join();
    EXPECT_LT(steady::now() - asked, 1000ms);
    EXPECT_EQ(live_client_count, 0);
    EXPECT_EQ(idle.read_all(1000ms), "");
}

TEST_F(ServerTest, SilentOrTricklingClientIsCutOffAtTheRequestDeadline) {
    int saved = request_read_timeout_ms;
    request_read_timeout_ms = 300;
    raw_client silent(server.port);
    silent.send("GET /missing HTT");
    raw_client trickling(server.port);
    trickling.send("GET /missing HTTP/1.1\r\nX-Slow: ");
    auto started = steady::now();
    // One byte every 50 ms: each read is quick, the whole request is not.
    while (!trickling.closed() && steady::now() - started < 3000ms) {
        trickling.send("a");
        trickling.read_exactly(1, 50ms);
    }
    EXPECT_TRUE(trickling.closed());
    EXPECT_EQ(silent.read_all(3000ms), "");
    EXPECT_TRUE(silent.closed());
    request_read_timeout_ms = saved;
    EXPECT_TRUE(eventually([&] {
        return server.log().find("Erreur: Erreur inconnue lors du traitement de [127.0.0.1] [GET /missing] []\r\n") !=
               std::string::npos;
    })) << server.log();
}

// A read begun just before the request's deadline waited a whole read
// time-out beyond it: a trickling client held its thread twice as long.
TEST_F(ServerTest, NoReadOutlastsTheRequestDeadline) {
    int saved = request_read_timeout_ms;
    request_read_timeout_ms = 800;
    raw_client client(server.port);
    auto connected = steady::now();
    client.send("GET /missing HTTP/1.1\r\n");
    std::this_thread::sleep_for(600ms);
    client.send("X-Slow: a");  // a read begins, 200 ms before the deadline
    EXPECT_EQ(client.read_all(3000ms), "");
    EXPECT_TRUE(client.closed());
    EXPECT_LT(steady::now() - connected, 1200ms);
    request_read_timeout_ms = saved;
}

// A client that stops reading a large file: the send that makes no progress
// for the read time-out ends its connection and frees its thread.
TEST_F(ServerTest, ClientThatStopsReadingIsCutOffAfterTheReadTimeout) {
    int saved = request_read_timeout_ms;
    request_read_timeout_ms = 300;
    {
        std::string big = server.folder.write("big.bin", "");
        ASSERT_EQ(::truncate(big.c_str(), 256 << 20), 0);
    }
    raw_client reader(server.port);
    // A small receive window, so the server's sends stall soon.
    int small = 4096;
    setsockopt(reader.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    reader.send("GET /big.bin HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_FALSE(reader.read_exactly(100).empty());
    EXPECT_TRUE(eventually([] { return live_client_count == 0; }, 10000ms));
    request_read_timeout_ms = saved;
}

TEST_F(ServerTest, KeptAliveConnectionWaitsItsTimeoutForTheNextRequest) {
    int saved = keep_alive_timeout_ms;
    keep_alive_timeout_ms = 400;
    raw_client client(server.port);
    client.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    client.read_response();
    std::this_thread::sleep_for(150ms);
    client.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(client.read_response().rfind("HTTP/1.1 404 Not found\r\n", 0), 0u);
    auto waited = steady::now();
    EXPECT_EQ(client.read_all(5000ms), "");
    EXPECT_TRUE(client.closed());
    EXPECT_GE(steady::now() - waited, 300ms);
    keep_alive_timeout_ms = saved;
}

TEST_F(ServerTest, PeerResetBetweenRequestsWritesOneAccessLine) {
    raw_client client(server.port);
    client.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    client.read_response();
    client.reset();
    std::string line = "\"GET /missing HTTP/1.1\" 404 " + std::to_string(not_found("/missing").size()) + " \"-\"\n";
    EXPECT_TRUE(eventually([&] { return server.log().find(line) != std::string::npos; })) << server.log();
    std::string log = server.log();
    EXPECT_EQ(log.find(line), log.rfind(line));
    EXPECT_NE(log.find("127.0.0.1 - - ["), std::string::npos);
}

}  // namespace
}  // namespace qs::test
