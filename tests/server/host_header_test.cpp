// The server answers only requests that name it: a site that points its own
// name at this machine (DNS rebinding) reaches it with that name in its Host
// header, and gets 400 and nothing else.
#include <gtest/gtest.h>

#include "net/own_host.h"
#include "platform/host_name.h"
#include "server_harness.h"

namespace qs::test {
namespace {

TEST(HostHeader, OnlyNamesOfThisServerAreAnswered) {
    running_server server;
    const std::string port = std::to_string(server.port);
    struct row {
        std::string host_line;  // the Host header line, "" for none
        std::string target;
        int status;
    };
    std::vector<row> rows = {
        {"Host: 127.0.0.1:" + port, "/missing", 404},
        {"Host: 127.0.0.1", "/missing", 404},
        {"Host: 127.8.9.10:" + port, "/missing", 404},
        {"Host: localhost:" + port, "/missing", 404},
        {"Host: LocalHost", "/missing", 404},
        {"Host: box.localhost:" + port, "/missing", 404},
        {"Host: [::1]:" + port, "/missing", 404},
        {"Host: " + system_host_name() + ":" + port, "/missing", 404},
        {"Host: " + system_host_name() + ".local", "/missing", 404},
        {"Host: localhost:80", "/missing", 404},  // a forwarded port
        {"", "http://localhost:" + port + "/missing", 404},
        // Names and addresses that are not this machine's.
        {"Host: evil.example:" + port, "/missing", 400},
        {"Host: evil.example", "/missing", 400},
        {"Host: 127.0.0.1.evil.example", "/missing", 400},
        {"Host: localhost.evil.example", "/missing", 400},
        {"Host: 93.184.216.34:" + port, "/missing", 400},
        {"Host: [::2]:" + port, "/missing", 400},
        {"Host: localhost:x", "/missing", 400},
        {"Host: localhost:99999", "/missing", 400},
        {"Host: [::1", "/missing", 400},
        {"Host: localhost", "http://evil.example/missing", 400},
        {"", "/missing", 400},  // HTTP/1.0 without Host, as ever
    };
    if (!get_lan_address().empty()) rows.push_back({"Host: " + get_lan_address() + ":" + port, "/missing", 404});
    for (const row& r : rows) {
        SCOPED_TRACE(r.host_line + " " + r.target);
        raw_client client(server.port);
        client.send("GET " + r.target + " HTTP/1.0\r\n" + (r.host_line.empty() ? "" : r.host_line + "\r\n") + "\r\n");
        std::string answer = client.read_all();
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.0 " + std::to_string(r.status)) << answer;
    }
}

}  // namespace
}  // namespace qs::test
