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
        {"Host: localhost", "http://uri.evil.example/missing", 400},
        {"", "/missing", 400},  // HTTP/1.0 without Host, as ever
        // Loopback as a browser may write it.
        {"Host: 2130706433:" + port, "/missing", 404},
        {"Host: 0x7f.1", "/missing", 404},
        {"Host: 0177.0.0.01:" + port, "/missing", 404},
        {"Host: 127.0.0.256", "/missing", 400},
        // What no host name holds; two Host headers.
        {"Host: evil.example#.localhost", "/missing", 400},
        {"Host: evil.example/.localhost", "/missing", 400},
        {"Host: evil.example?.localhost", "/missing", 400},
        {"Host: evil.example@localhost", "/missing", 400},
        {"Host: evil.example\\.localhost", "/missing", 400},
        {"Host: evil.example .localhost", "/missing", 400},
        {"Host: localhost\r\nHost: localhost", "/missing", 400},
        {"Host: localhost\r\nHost: evil.example", "/missing", 400},
    };
    const std::string lan = get_lan_address();
    if (!lan.empty()) {
        rows.push_back({"Host: " + lan + ":" + port, "/missing", 404});
        // The same address in the forms a browser reads (a.b.c.d as a.b.c*256+d).
        size_t last_dot = lan.rfind('.');
        size_t third_dot = lan.rfind('.', last_dot - 1);
        int c = std::stoi(lan.substr(third_dot + 1)), d = std::stoi(lan.substr(last_dot + 1));
        rows.push_back({"Host: " + lan.substr(0, third_dot) + "." + std::to_string(c * 256 + d), "/missing", 404});
        rows.push_back({"Host: " + lan.substr(0, last_dot) + ".0" + std::to_string(d) + ":" + port, "/missing",
                        d < 8 ? 404 : 400});
    }
    for (const row& r : rows) {
        SCOPED_TRACE(r.host_line + " " + r.target);
        raw_client client(server.port);
        client.send("GET " + r.target + " HTTP/1.0\r\n" + (r.host_line.empty() ? "" : r.host_line + "\r\n") + "\r\n");
        std::string answer = client.read_all();
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.0 " + std::to_string(r.status)) << answer;
    }
    // A refused absolute URI is named by its own host, not by the Host
    // header that named this server.
    EXPECT_TRUE(eventually([&] { return server.log().find("Nom d'hôte [uri.evil.example] refusé") != std::string::npos; }))
        << server.log();
    EXPECT_EQ(server.log().find("Nom d'hôte [localhost] refusé"), std::string::npos);
}

// A box that names the PC by its router's name is answered once that name
// is added; until then it gets a 400 page that says where to add it, and the
// log names the refused Host.
TEST(HostHeader, NamesTheUserAddedAreAnsweredOthersAreToldWhereToAddThem) {
    running_server server;
    const std::string port = std::to_string(server.port);
    EXPECT_EQ(set_extra_server_names({"pc.lan", "PC.Home.Arpa.", "1.2.3.4", "bad name", "a#b"}),
              (std::vector<std::string>{"1.2.3.4", "bad name", "a#b"}));
    auto status_for = [&](const std::string& host, std::string* answer = nullptr) {
        raw_client client(server.port);
        client.send("GET /missing HTTP/1.0\r\nHost: " + host + "\r\n\r\n");
        std::string text = client.read_all();
        if (answer) *answer = text;
        return text.size() > 12 ? std::stoi(text.substr(9, 3)) : 0;
    };
    EXPECT_EQ(status_for("pc.lan:" + port), 404);
    EXPECT_EQ(status_for("PC.LAN."), 404);
    EXPECT_EQ(status_for("pc.home.arpa:" + port), 404);
    EXPECT_EQ(status_for("x.pc.lan"), 400) << "a name, not the names under it";

    std::string answer;
    EXPECT_EQ(status_for("pc.fritz.box:" + port, &answer), 400);
    EXPECT_NE(answer.find("&lt;ServerName&gt;pc.fritz.box&lt;/ServerName&gt;"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Quillstream.xml"), std::string::npos) << answer;
    EXPECT_NE(answer.find("localhost"), std::string::npos) << "the names answered";
    // A site that rebinds its name reads this page: it learns no address
    // of the PC, nor a name the user added.
    if (!get_lan_address().empty()) {
        EXPECT_EQ(answer.find(get_lan_address()), std::string::npos) << answer;
    }
    EXPECT_EQ(answer.find("pc.lan"), std::string::npos) << answer;
    EXPECT_EQ(status_for("evil.example#x", &answer), 400);
    EXPECT_EQ(answer.find("ServerName"), std::string::npos) << "no name to add";
    EXPECT_TRUE(eventually([&] { return server.log().find("Nom d'hôte [pc.fritz.box:" + port + "] refusé") !=
                                        std::string::npos; }))
        << server.log();
    EXPECT_NE(server.log().find("<ServerName>pc.fritz.box</ServerName>"), std::string::npos);

    set_extra_server_names({});
    EXPECT_EQ(status_for("pc.lan"), 400);
}

}  // namespace
}  // namespace qs::test
