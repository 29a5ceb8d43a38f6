// The protocol client against a scripted CD database server on 127.0.0.1:
// exact request bytes, replies split over packets, and servers that answer
// wrongly or never finish.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "cddb_client.h"
#include "support/cd_image.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "xmcd_text.h"

namespace qs {
namespace {

using namespace std::chrono_literals;
using test::fake_response;

// A hello that names a fixed user and host, so requests compare byte for byte.
// The test servers on 127.0.0.1 are allowed by name, as Security/RelayHost
// allows them.
class fixed_client : public cddb_client {
public:
    fixed_client() { allowed_hosts = {"127.0.0.1"}; }
    // Fixed user and host names make the hello part of every request predictable, so the tests can
    // compare raw request heads byte for byte.
    std::string get_cddb_user_name() override { return "tester"; }
    std::string get_cddb_host_name() override { return "box"; }
};
// The hello that fixed_client must produce; each expected URL below appends it after the command
// and an '&'.
const std::string hello = "hello=tester+box+MfcCDDB+1.27&proto=5";
const std::string cgi = "/~cddb/cddb.cgi";

// Wraps a CD database body in a minimal HTTP/1.0 200 reply whose head ends at the blank line.
std::string http_reply(const std::string& body) { return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body; }

// Only host and port are set; the path keeps its default, which the read request checked in
// HostileCategoryStaysOneWordOfTheReadRequest shows to be cgi.
cddb_site site_of(const test::fake_http_server& server) {
    cddb_site site;
    site.host = "127.0.0.1";
    site.port = server.port();
    return site;
}

// The timeout fields take whole milliseconds, so the shared test duration is converted once here.
constexpr int longer_than_any_test_ms = int(test::longer_than_any_test.count());

TEST(CddbClient, SitesQueryAndReadSendTheExactRequestBytes) {
    test::temp_folder dir;
    table_of_contents toc;
    ASSERT_TRUE(read_toc(toc, test::make_cd_image(dir, "disc", {{"0:02:00"}, {"3:10:20"}, {"7:45:00"}}, "11:45:11")));
    test::fake_http_server server;
    // Offsets are frames at 75 per second: 0:02:00 gives 2*75 = 150, 3:10:20 gives 190*75+20 =
    // 14270 and 7:45:00 gives 465*75 = 34875; 705 is the lead-out 11:45:11 in whole seconds.
    const std::string query = cgi + "?cmd=cddb+query+1b02bf03+3+150+14270+34875+705&" + hello;
    const std::string read = cgi + "?cmd=cddb+read+rock+0a000003&" + hello;
    server.on(cgi + "?cmd=sites&" + hello,
              fake_response::raw_bytes(http_reply("210 OK, site information follows\r\n"
                                                  "m.org http 80 /~cddb/cddb.cgi N048.52 E002.20 Mirror\r\n.\r\n")));
    server.on(query, fake_response::raw_bytes(http_reply("200 rock 0a000003 A / B\r\n")));
    server.on(read, fake_response::raw_bytes(http_reply(test::xmcd_text().read_reply())));

    fixed_client client;
    cddb_site_list sites;
    ASSERT_TRUE(client.fetch_cddb_sites(sites, "127.0.0.1", cgi, server.port()));
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].host, "m.org");
    cddb_match_list matches;
    ASSERT_TRUE(client.query_disc(site_of(server), compute_disc_id(toc), toc, matches));
    ASSERT_EQ(matches.size(), 1u);
    cddb_disc disc;
    ASSERT_TRUE(client.read_disc_entry(site_of(server), matches[0].id, matches[0].category, disc));
    // The entry text carries DISCID 1b02bf03, as the parsers test shows, so this check tells the
    // two ids apart.
    EXPECT_EQ(disc.id, 0x0a000003u) << "the id asked for, not the entry's";
    EXPECT_EQ(disc.title, "L'été \"indien\"");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Each request is a bare HTTP/1.0 GET line followed directly by the blank line, with no header
    // fields.
    EXPECT_EQ(requests[0].raw_head, "GET " + cgi + "?cmd=sites&" + hello + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(requests[1].raw_head, "GET " + query + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(requests[2].raw_head, "GET " + read + " HTTP/1.0\r\n\r\n");
}

TEST(CddbClient, HelloNamesUserAndHostInLettersDigitsAndUnderscores) {
    cddb_client client;
    // Each name may hold only letters, digits and underscores, so whatever the machine's user and
    // host are, the hello stays free of '+', '&' and spaces.
    EXPECT_TRUE(std::regex_match(client.make_hello(), std::regex("hello=\\w+\\+\\w+\\+MfcCDDB\\+1\\.27&proto=5")))
        << client.make_hello();
    // Without an override the idle receive timeout is 2000 ms.
    EXPECT_EQ(client.receive_timeout, 2000u);
}

TEST(CddbClient, HostileCategoryStaysOneWordOfTheReadRequest) {
    test::fake_http_server server;
    // Every request gets the same 401 reply, so the read fails and only the bytes sent matter.
    server.set_fallback(fake_response::raw_bytes(http_reply("401 rock 1b02bf03 No such CD entry in database.\r\n")));
    fixed_client client;
    cddb_disc disc;
    EXPECT_FALSE(client.read_disc_entry(site_of(server), 0x1b02bf03, "r&ck\r\nX: y", disc));
    ASSERT_EQ(server.request_count(), 1u);
    // The category is percent-encoded, '&' as %26, CR LF as %0D%0A, ':' as %3A and space as %20,
    // so it can neither end the request line nor add a header.
    EXPECT_EQ(server.requests()[0].raw_head,
              "GET " + cgi + "?cmd=cddb+read+r%26ck%0D%0AX%3A%20y+1b02bf03&" + hello + " HTTP/1.0\r\n\r\n");
}

TEST(CddbClient, QueryRepliesSplitOverPacketsAreReadWhole) {
    // The match list without its terminating dot line; each row below appends it where the reply
    // needs one.
    const std::string list = "211 Found inexact matches, list follows (until terminating `.')\r\n"
                             "rock 1b02bf03 A / B\r\njazz 1b02bf03 C / D\r\n";
    struct row {
        const char* name;
        std::vector<std::string> parts;
        size_t matches;
    };
    // Each row splits the reply at a different boundary: inside the HTTP head, inside the status
    // code, inside a line or between the dot and its line end.
    const row rows[] = {
        {"header, then body", {"HTTP/1.0 200 OK\r\n\r\n", list + ".\r\n"}, 2},
        {"status cut after two digits", {"HTTP/1.0 200 OK\r\n\r\n2", list.substr(1) + ".\r\n"}, 2},
        {"status line without its end", {"HTTP/1.0 200 OK\r\n\r\n211 Found", list.substr(9) + ".\r\n"}, 2},
        {"blank line cut", {"HTTP/1.0 200 OK\r\n\r", "\n" + list + ".\r\n"}, 2},
        {"terminator cut", {"HTTP/1.0 200 OK\r\n\r\n" + list + ".", "\r\n"}, 2},
        {"single match cut", {"HTTP/1.0 200 OK\r\n\r\n200 ro", "ck 1b02bf03 A / B\r\n"}, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        test::fake_http_server server;
        // Held open: only the reply itself may end the reception.
        server.set_fallback(fake_response::raw_in_parts(r.parts, 40ms).then_hold());
        fixed_client client;
        // With both limits longer than the test may run, a client that waited for the connection
        // to close would not return in time, so passing shows the reply's own end was recognised.
        client.receive_timeout = longer_than_any_test_ms;
        client.reply_time_limit = longer_than_any_test_ms;
        cddb_match_list matches;
        // The table holds one track at 0:02:00 and the lead-out at 1:00:00.
        EXPECT_TRUE(client.query_disc(site_of(server), 0x1b02bf03, {{0, 2, 0}, {1, 0, 0}}, matches));
        EXPECT_EQ(matches.size(), r.matches);
    }
}

TEST(CddbClient, SingleLineQueryRepliesEndWithoutTerminator) {
    // Status 200 and 202 replies are complete after their first line; the first yields a match,
    // the second none and a false return.
    for (const auto& [body, found] : {std::pair{"200 rock 0a1b2c3d Some Artist / Some Title\r\n", true},
                                      std::pair{"202 No match for disc ID 0a1b2c3d.\r\n", false}}) {
        test::fake_http_server server;
        server.set_fallback(fake_response::raw_bytes(http_reply(body)).then_hold());
        fixed_client client;
        client.receive_timeout = longer_than_any_test_ms;
        client.reply_time_limit = longer_than_any_test_ms;
        cddb_match_list matches;
        EXPECT_EQ(client.query_disc(site_of(server), 0x0a1b2c3d, {{0, 2, 0}, {1, 0, 0}}, matches), found) << body;
    }
}

TEST(CddbClient, ServersThatNeverFinishCannotHoldTheClient) {
    const std::string head = "HTTP/1.0 200 OK\r\n\r\n210 OK\r\n";
    struct row {
        const char* name;
        fake_response reply;
    };
    const row rows[] = {
        {"silent", fake_response::raw_bytes("").then_hold()},
        {"one byte at a time, for ever", fake_response::raw_bytes(head).then_repeat("x", 20ms)},
        {"endless lines", fake_response::raw_bytes(head).then_repeat(std::string(4000, 'a') + "\r\n", 0ms)},
        {"closed before the terminator", fake_response::raw_bytes(head + "m.org http 80 /x N048.52 E002.20 M\r\n")},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        test::fake_http_server server;
        server.set_fallback(r.reply);
        fixed_client client;
        client.receive_timeout = 300;
        client.reply_time_limit = 600;
        client.reply_size_limit = 256 * 1024;
        cddb_site_list sites;
        // Ended by its limits, where the server never ends.
        EXPECT_FALSE(client.request_cddb_sites(site_of(server), sites));
    }
}

TEST(CddbClient, RepliesLongerThanOneChunkAreReceivedWhole) {
    std::string body = "210 OK, site information follows\r\n";
    for (int i = 0; i < 300; ++i)
        body += "site" + std::to_string(i) + ".org http 80 /~cddb/cddb.cgi N048.52 E002.20 Mirror number " +
                std::to_string(i) + "\r\n";
    // 300 lines of about 70 bytes make the body longer than four 4096-byte chunks.
    ASSERT_GT(body.size(), 4096u * 4);
    test::fake_http_server server;
    // The first part carries the HTTP head and 5000 body bytes; the rest and the dot line follow
    // 20 ms later.
    server.set_fallback(fake_response::raw_in_parts({http_reply(body.substr(0, 5000)), body.substr(5000) + ".\r\n"},
                                                    20ms));
    fixed_client client;
    cddb_site_list sites;
    ASSERT_TRUE(client.request_cddb_sites(site_of(server), sites));
    ASSERT_EQ(sites.size(), 300u);
    // The description is everything after the longitude, spaces included.
    EXPECT_EQ(sites[299].description, "Mirror number 299");
}

TEST(CddbClient, OnlyAllowedHostsAreReachedInsideAndListedSitesOnlyAtPort80) {
    test::fake_http_server server;
    server.set_fallback(fake_response::raw_bytes(http_reply("200 rock 0a1b2c3d A / B\r\n")));
    fixed_client client;
    client.connect_timeout = 500;
    cddb_match_list matches;
    cddb_site elsewhere = site_of(server);
    elsewhere.host = "localhost";  // this machine, under a name not allowed
    // localhost is this machine but not the allowed name, so the query fails.
    EXPECT_FALSE(client.query_disc(elsewhere, 1, {{0, 2, 0}, {1, 0, 0}}, matches));
    cddb_socket socket;
    // connect checks its allow list itself: a different name, an empty list and a host:port entry
    // with another port are each refused.
    EXPECT_FALSE(socket.connect("localhost", server.port(), 500, {"127.0.0.1"}));
    EXPECT_FALSE(socket.connect("127.0.0.1", server.port(), 500, {}));
    EXPECT_FALSE(socket.connect("127.0.0.1", server.port(), 500, {"127.0.0.1:1"}));
    cddb_client strict;
    cddb_site_list sites;
    EXPECT_FALSE(strict.fetch_cddb_sites(sites, "127.0.0.1", cgi, server.port())) << "the master is checked too";
    // No connection reached the server, so every refusal above happened before connecting.
    EXPECT_EQ(server.connection_count(), 0);

    // A host:port entry allows exactly that port.
    EXPECT_TRUE(socket.connect("127.0.0.1", server.port(), 500, {"127.0.0.1:" + std::to_string(server.port())}));
    socket.close();
    EXPECT_TRUE(client.query_disc(site_of(server), 1, {{0, 2, 0}, {1, 0, 0}}, matches))
        << "an allowed host at any port";
}

}  // namespace
}  // namespace qs
