// Static files through the running server on a real socket.
#include <gtest/gtest.h>

#include "server/server_harness.h"
#include "util/settings.h"

namespace qs::test {
namespace {

// One client connection serves three requests in turn: a whole GIF, a byte range of an HTML file,
// then a 404 that closes the connection.
TEST(StaticFilesServer, FilesKeepTheConnectionAliveAcrossRequests) {
    running_server server;
    server.folder.write("skins/default/images/logo.gif", "GIF89a-logo");
    server.folder.write("skins/default/ten.html", "0123456789");
    raw_client client(server.port);
    // An HTTP/1.1 request without a Connection header keeps the connection open, so the next send
    // on the same client is still answered.
    client.send("GET /skins/default/images/logo.gif HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::string first = client.read_response();
    EXPECT_EQ(first.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << first;
    EXPECT_NE(first.find("Content-Type: image/gif\r\n"), std::string::npos);
    // The body is the last 11 bytes of the answer, the length of the written file.
    EXPECT_EQ(first.substr(first.size() - 11), "GIF89a-logo");

    // The range is inclusive. On "0123456789", bytes=2-5 gives offsets 2 to 5, which is "2345",
    // four bytes, and Content-Range reports the full size of 10.
    client.send("GET /skins/default/ten.html HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=2-5\r\n\r\n");
    std::string second = client.read_response();
    EXPECT_EQ(second.rfind("HTTP/1.1 206 Partial Content\r\n", 0), 0u) << second;
    EXPECT_NE(second.find("Content-Range: bytes 2-5/10\r\n"), std::string::npos);
    EXPECT_EQ(second.substr(second.size() - 4), "2345");

    client.send("GET /missing.gif HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(client.read_response().rfind("HTTP/1.1 404", 0), 0u);
}

TEST(StaticFilesServer, NeitherTheLogNorTheSettingsNorOutsideFilesAreServed) {
    running_server server;
    // A known password goes into the settings file, so no answer below may contain it.
    write_setting(settings_file, "VLC", "HttpPassword", "s3cret-password");
    // Each target gets a fresh HTTP/1.0 connection, and every one must get a 404. The targets are
    // the log, the settings file, plain dot-dot climbs and percent-encoded climbs.
    for (const char* target : {"/Quillstream.log", "/Quillstream.xml", "/../../../../etc/passwd",
                               "/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd", "/.%2e/.%2e/.%2e/etc/passwd"}) {
        raw_client client(server.port);
        client.send(std::string("GET ") + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
        std::string answer = client.read_all();
        EXPECT_EQ(answer.rfind("HTTP/1.0 404", 0), 0u) << target << "\n" << answer;
        EXPECT_EQ(answer.find("s3cret-password"), std::string::npos) << target;
        EXPECT_EQ(answer.find("root:"), std::string::npos) << target;
        EXPECT_EQ(answer.find("Démarré"), std::string::npos) << target;
    }
}

}  // namespace
}  // namespace qs::test
