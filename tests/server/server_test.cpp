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

// Every answer lets only this server's own pages frame it.
const std::string own_frames = "X-Frame-Options: SAMEORIGIN\r\nContent-Security-Policy: frame-ancestors 'self'\r\n";

std::string head(const char* status_line, const char* connection, const std::string& body,
                 bool with_length = true) {
    std::string h = std::string(status_line) + "\r\nDate: *\r\nServer: Quillstream/1.0 (Win32)\r\n" + own_frames;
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
         "HTTP/1.0 405 Method not allowed\r\nDate: *\r\nServer: Quillstream/1.0 (Win32)\r\n" + own_frames +
             "Connection: close\r\nAllow: GET, HEAD\r\nContent-Type: text/html\r\nContent-Length: " +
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

// The body is never read. A body, or chunks, left on a kept connection were
// read as the next request: what a client (or a proxy before us) takes for
// data became a request of its own. Each head below is followed by such a
// request; it must never be answered.
TEST_F(ServerTest, RequestBodyIsNeverReadAsTheNextRequest) {
    const std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: localhost\r\n\r\n";
    struct body_case {
        const char* name;
        std::string head;  // followed by its body, then by the smuggled request
        std::string body;
        const char* status_line;
    };
    const body_case table[] = {
        {"Content-Length", "GET /missing HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n\r\n", "hello",
         "HTTP/1.1 404 Not found"},
        {"Content-Length with keep-alive asked", "GET /missing HTTP/1.0\r\nHost: localhost\r\nContent-length: 3\r\n"
         "Connection: keep-alive\r\n\r\n", "abc", "HTTP/1.0 404 Not found"},
        {"the same length twice", "GET /missing HTTP/1.1\r\nHost: localhost\r\nContent-Length: 4\r\nContent-Length: 04\r\n\r\n",
         "abcd", "HTTP/1.1 404 Not found"},
        {"chunked", "GET /missing HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n",
         std::to_string(smuggled.size()) + "\r\n" + smuggled + "\r\n0\r\n\r\n", "HTTP/1.1 404 Not found"},
        {"any transfer coding", "HEAD /missing HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: identity\r\n\r\n", "",
         "HTTP/1.1 404 Not found"},
        {"transfer coding with a blank before the colon",
         "GET /missing HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding : chunked\r\n\r\n", "0\r\n\r\n",
         "HTTP/1.1 404 Not found"},
        {"two lengths that differ", "GET /missing HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
         "hello!", "HTTP/1.1 400 Bad request"},
        {"a length and a transfer coding",
         "GET /missing HTTP/1.1\r\nHost: localhost\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
         "0\r\n\r\n", "HTTP/1.1 400 Bad request"},
        {"a length list", "GET /missing HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5, 5\r\n\r\n", "hello",
         "HTTP/1.1 400 Bad request"},
        {"a negative length", "GET /missing HTTP/1.1\r\nHost: localhost\r\nContent-Length: -1\r\n\r\n", "",
         "HTTP/1.1 400 Bad request"},
        {"a length folded onto two lines", "GET /missing HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n 5\r\n\r\n",
         "hello", "HTTP/1.1 400 Bad request"},
        {"a bare CR ends the request line", "GET /missing HTTP/1.1\rHost: localhost\r\n\r\n", "", "HTTP/1.1 400 Bad request"},
        {"a bare CR ends a header", "GET /missing HTTP/1.1\r\nHost: localhost\rContent-Length: 5\r\n\r\n", "hello",
         "HTTP/1.1 400 Bad request"},
        {"a bare CR inside a value", "GET /missing HTTP/1.1\r\nHost: localhost\r\nX-A: a\rb\r\n\r\n", "",
         "HTTP/1.1 400 Bad request"},
        {"a bare CR ends the head", "GET /missing HTTP/1.1\r\nHost: localhost\r\n\r", "", "HTTP/1.1 400 Bad request"},
        {"a bare CR before the request line", "\rGET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n", "",
         "HTTP/1.0 400 Bad request"},
    };
    for (const body_case& row : table) {
        SCOPED_TRACE(row.name);
        raw_client client(server.port);
        client.send(row.head + row.body + smuggled);
        std::string answer = client.read_all();
        EXPECT_EQ(answer.substr(0, answer.find("\r\n")), row.status_line);
        EXPECT_TRUE(client.closed());
        size_t answers = 0;
        for (size_t at = answer.find("HTTP/1."); at != std::string::npos; at = answer.find("HTTP/1.", at + 1))
            ++answers;
        EXPECT_EQ(answers, 1u) << answer;
        EXPECT_EQ(answer.find("smuggled"), std::string::npos) << answer;
    }
    // A length of 0 announces no body: the connection serves the next request.
    raw_client kept(server.port);
    kept.send("GET /missing HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n\r\nGET /next HTTP/1.1\r\nHost: localhost\r\n"
              "Connection: close\r\n\r\n");
    std::string both = kept.read_all();
    EXPECT_NE(both.find("/missing was not found"), std::string::npos) << both;
    EXPECT_NE(both.find("/next was not found"), std::string::npos) << both;
    kept.close();
    EXPECT_TRUE(eventually([&] { return server.log().find("[GET /next HTTP/1.1]") != std::string::npos; }));
    EXPECT_EQ(server.log().find("smuggled"), std::string::npos) << server.log();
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
        ASSERT_EQ(mask_date(refused.back()->read_exactly(expected.size() + 28)), expected) << i;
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
    ASSERT_TRUE(eventually([] { return live_client_count == 0; }));
    EXPECT_NE(server.log().find(": Réponse avec code 503 : [127.0.0.1] [] []\r\n"), std::string::npos);
    raw_client later(server.port);
    later.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_NE(later.read_response().find("HTTP/1.1 404 Not found\r\n"), std::string::npos);
}

// The limit was checked before every request and counted the newcomer: one
// client too many made the 30 already served get 503 on their next request.
TEST_F(ServerTest, KeptAliveClientsKeepBeingServedWhileAThirtyFirstGets503) {
    server.folder.write("skins/page.html", "served");
    const std::string request = "GET /skins/page.html HTTP/1.1\r\nHost: localhost\r\n\r\n";
    std::vector<std::unique_ptr<raw_client>> served;
    for (int i = 0; i < 30; ++i) {
        served.push_back(std::make_unique<raw_client>(server.port));
        served.back()->send(request);
        ASSERT_EQ(served.back()->read_response().substr(0, 15), "HTTP/1.1 200 OK") << i;
    }
    // Held open after its answer, so it stays counted while the others ask.
    raw_client newcomer(server.port);
    EXPECT_NE(newcomer.read_exactly(35).find(" 503 Service unavailable"), std::string::npos);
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
    // A server that read the request first would hold the stranger this long,
    // past the wait below.
    int saved = request_read_timeout_ms;
    request_read_timeout_ms = int(longer_than_any_test.count());
    std::vector<std::unique_ptr<raw_client>> idle;
    for (int i = 0; i < 30; ++i) idle.push_back(std::make_unique<raw_client>(server.port));
    ASSERT_TRUE(eventually([] { return live_client_count == 30; }));

    raw_client stranger(server.port, "127.0.0.2");
    EXPECT_EQ(stranger.read_all(wait_limit), "");  // not even a 503 page
    EXPECT_TRUE(stranger.closed()) << "the server waits for a request";
    request_read_timeout_ms = saved;
    EXPECT_EQ(live_client_count, 30);
    EXPECT_TRUE(eventually([&] {
        std::string log = server.log();
        size_t refusal = log.find(": Requête provenant de [127.0.0.2] refusée\r\n");
        size_t code = log.find(": Réponse avec code 1 : [127.0.0.2] [] []\r\n");
        return refusal != std::string::npos && code != std::string::npos && refusal < code;
    })) << server.log();
}

// The stop gives live connections 5 s to end once it has ended them: a
// server that left them to their time-outs (here longer than any test runs)
// would not stop.
TEST_F(ServerTest, QuitEndsTheLoopPromptlyAndEndsLiveConnections) {
    int saved_read = request_read_timeout_ms, saved_keep_alive = keep_alive_timeout_ms;
    request_read_timeout_ms = keep_alive_timeout_ms = int(longer_than_any_test.count());
    raw_client idle(server.port);
    raw_client kept(server.port);
    kept.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    kept.read_response();
    server.stop();
    EXPECT_EQ(live_client_count, 0);
    EXPECT_EQ(kept.read_all(), "");
    EXPECT_TRUE(kept.closed());
    EXPECT_TRUE(idle.read_all().empty());
    EXPECT_TRUE(idle.closed());
    request_read_timeout_ms = saved_read;
    keep_alive_timeout_ms = saved_keep_alive;
}

TEST_F(ServerTest, QuitRequestGetsItsAnswerWhileTheServerStops) {
    int saved = request_read_timeout_ms;
    request_read_timeout_ms = int(longer_than_any_test.count());
    raw_client idle(server.port);
    raw_client client(server.port);
    client.send("GET /quit HTTP/1.1\r\nHost: localhost\r\nReferer: http://localhost/skin/home.tpl\r\n\r\n");
    EXPECT_EQ(mask_date(client.read_all()),
              "HTTP/1.1 200 OK\r\nDate: *\r\nServer: Quillstream/1.0 (Win32)\r\n" + own_frames +
                  "Connection: close\r\nContent-Type: text/html\r\n\r\nOK");
    client.close();
    // The idle one was ended, not waited for: its time-out outlasts the test.
    server.join();
    EXPECT_EQ(live_client_count, 0);
    EXPECT_EQ(idle.read_all(), "");
    EXPECT_TRUE(idle.closed());
    request_read_timeout_ms = saved;
}

TEST_F(ServerTest, SilentOrTricklingClientIsCutOffAtTheRequestDeadline) {
    int saved = request_read_timeout_ms.load();
    request_read_timeout_ms = 300;
    raw_client silent(server.port);
    silent.send("GET /missing HTT");
    raw_client trickling(server.port);
    trickling.send("GET /missing HTTP/1.1\r\nX-Slow: ");
    auto started = steady::now();
    // One byte every 50 ms: each read is quick, the whole request is not.
    while (!trickling.closed() && steady::now() - started < 30s) {
        trickling.send("a");
        trickling.read_exactly(1, 50ms);
    }
    EXPECT_TRUE(trickling.closed());
    EXPECT_EQ(silent.read_all(), "");
    EXPECT_TRUE(silent.closed());
    request_read_timeout_ms = saved;
    // A real failure, logged with what went wrong.
    EXPECT_TRUE(eventually([&] {
        std::string log = server.log();
        size_t line = log.find("Erreur: Erreur inconnue lors du traitement de [127.0.0.1] [GET /missing] [] : ");
        return line != std::string::npos && log.compare(log.find("\r\n", line) - 1, 1, " ") != 0;
    })) << server.log();
}

// Browsers open spare connections and close them unused: one line at the
// information level each, whether the connection was closed, reset or left
// silent until its time-out; no error.
TEST_F(ServerTest, ConnectionThatAsksNothingLeavesOneInformationLine) {
    int saved = request_read_timeout_ms;
    request_read_timeout_ms = 300;
    // The line of the probe that saw the server start comes first.
    ASSERT_TRUE(eventually([&] { return server.log().find(" fermée sans requête\r\n") != std::string::npos; }));
    ASSERT_TRUE(eventually([] { return live_client_count == 0; }));
    const size_t before = server.log().size();
    raw_client closed(server.port), reset(server.port), silent(server.port);
    closed.close();
    reset.reset();
    EXPECT_EQ(silent.read_all(3000ms), "");
    silent.close();  // the server waits a while for the peer's own close
    auto lines_without_request = [&] {
        std::string log = server.log().substr(before);
        size_t count = 0;
        for (size_t at = log.find(" fermée sans requête\r\n"); at != std::string::npos;
             at = log.find(" fermée sans requête\r\n", at + 1))
            ++count;
        return count;
    };
    // A connection reset before the server took it may never reach it.
    EXPECT_TRUE(eventually([&] { return lines_without_request() >= 2 && live_client_count == 0; }))
        << server.log().substr(before);
    EXPECT_LE(lines_without_request(), 3u);
    std::string log = server.log().substr(before);
    EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
    EXPECT_EQ(log.find("Réponse avec code"), std::string::npos) << log;
    EXPECT_NE(log.find(": Connexion de [127.0.0.1] fermée sans requête\r\n"), std::string::npos) << log;
    request_read_timeout_ms = saved;
}

// A client that stops reading a large file: the send that makes no progress
// for the read time-out ends its connection and frees its thread.
TEST_F(ServerTest, ClientThatStopsReadingIsCutOffAfterTheReadTimeout) {
    int saved = request_read_timeout_ms.load();
    request_read_timeout_ms = 300;
    {
        std::string big = server.folder.write("skins/big.gif", "");
        ASSERT_EQ(::truncate(big.c_str(), 256 << 20), 0);
    }
    raw_client reader(server.port);
    // A small receive window, so the server's sends stall soon.
    int small = 4096;
    setsockopt(reader.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    reader.send("GET /skins/big.gif HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_FALSE(reader.read_exactly(100).empty());
    EXPECT_TRUE(eventually([] { return live_client_count == 0; }));
    request_read_timeout_ms = saved;
}

// Thirty clients taking a large file at 3 KB/s held every connection for as
// long as they liked: only a send with no progress at all was cut off. A
// reader below the minimum rate over a window of waiting is cut off; one
// above it, though the server waits on it all along, is not.
TEST_F(ServerTest, SlowReaderIsCutOffAtTheMinimumRateAndAFasterOneIsNot) {
    const int saved_rate = minimum_send_rate, saved_window = send_rate_window_ms;
    minimum_send_rate = 32 * 1024;
    send_rate_window_ms = 3000;
    {
        std::string big = server.folder.write("skins/big.gif", "");
        ASSERT_EQ(::truncate(big.c_str(), 256 << 20), 0);
    }
    // Fixed receive buffers, so the server soon waits on both.
    auto reader = [&](const char* query, int buffer) {
        auto client = std::make_unique<raw_client>(server.port);
        setsockopt(client->fd(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        client->send(std::string("GET /skins/big.gif?") + query + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
        return client;
    };
    auto slow = reader("slow", 4096);
    auto paced = reader("paced", 65536);
    // Takes what has come, up to what the pace allows by now; false once the
    // server has closed the connection.
    auto take = [](raw_client& client, int64_t& taken, int64_t allowed) {
        char buffer[65536];
        while (taken < allowed) {
            ssize_t n = ::recv(client.fd(), buffer, size_t(std::min<int64_t>(sizeof buffer, allowed - taken)),
                               MSG_DONTWAIT);
            if (n == 0) return false;
            if (n < 0) return true;
            taken += n;
        }
        return true;
    };
    auto cut_off = [&](const char* query) {
        return server.log().find(std::string("Erreur inconnue lors du traitement de [127.0.0.1] [GET /skins/big.gif?") +
                                 query) != std::string::npos;
    };
    int64_t slow_taken = 0, paced_taken = 0;
    bool paced_open = true;
    auto started = steady::now();
    auto seconds = [&] { return std::chrono::duration<double>(steady::now() - started).count(); };
    // 2 KB/s and 512 KB/s, against a minimum of 32 KB/s.
    auto pace_both = [&] {
        take(*slow, slow_taken, int64_t(2048 * seconds()));
        paced_open = take(*paced, paced_taken, int64_t(512 * 1024 * seconds())) && paced_open;
        std::this_thread::sleep_for(10ms);
    };
    while (!cut_off("slow") && seconds() < 60) pace_both();
    EXPECT_TRUE(cut_off("slow")) << server.log();
    // Two more windows at the faster pace.
    auto slow_cut_at = seconds();
    while (seconds() < slow_cut_at + 6) pace_both();
    EXPECT_FALSE(cut_off("paced")) << server.log();
    EXPECT_TRUE(paced_open);
    EXPECT_GT(paced_taken, slow_taken);
    minimum_send_rate = saved_rate;
    send_rate_window_ms = saved_window;
}

TEST_F(ServerTest, KeptAliveConnectionWaitsItsTimeoutForTheNextRequest) {
    constexpr auto time_out = 400ms;
    int saved = keep_alive_timeout_ms.load();
    keep_alive_timeout_ms = int(time_out.count());
    raw_client client(server.port);
    client.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    client.read_response();
    // Once the connection waits for the next request, that request is served.
    ASSERT_TRUE(eventually([] {
        auto live = connection_threads.live_connections();
        return live.size() == 1 && live[0].state == state_wait;
    }));
    // Its wait for the one after begins once it has answered, after this.
    auto asked = steady::now();
    client.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(client.read_response().rfind("HTTP/1.1 404 Not found\r\n", 0), 0u);
    EXPECT_EQ(client.read_all(), "");
    EXPECT_TRUE(client.closed());
    EXPECT_GE(steady::now() - asked, time_out);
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
