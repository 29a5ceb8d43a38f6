// Hosts read as a browser's URL parser reads them: every numeric form of an
// IPv4 address gives that address, and what a browser refuses is invalid.
#include <gtest/gtest.h>

#include "net/browser_host.h"

namespace qs {
namespace {

// "name x", "ipv4 a.b.c.d", "ipv6 x", or "invalid".
std::string reading(std::string_view host) {
    browser_host read = read_browser_host(host);
    switch (read.kind) {
    case host_kind::name:
        return "name " + read.name;
    case host_kind::address:
        return (read.address.is_ipv6 ? "ipv6 " : "ipv4 ") + read.address.text();
    case host_kind::invalid:
        break;
    }
    return "invalid";
}

TEST(BrowserHost, ReadsEveryFormABrowserReads) {
    const std::pair<const char*, const char*> rows[] = {
        // 192.0.2.2 as browsers accept it.
        {"192.0.2.2", "ipv4 192.0.2.2"},
        {"3221225986", "ipv4 192.0.2.2"},
        {"0xc0000202", "ipv4 192.0.2.2"},
        {"0XC0000202", "ipv4 192.0.2.2"},
        {"0300.0.2.2", "ipv4 192.0.2.2"},
        {"192.0.514", "ipv4 192.0.2.2"},
        {"192.514", "ipv4 192.0.2.2"},
        {"0xc0.0.2.2", "ipv4 192.0.2.2"},
        {"192.0x0.2.2", "ipv4 192.0.2.2"},
        {"192.0.2.02", "ipv4 192.0.2.2"},
        {"192.0.2.2.", "ipv4 192.0.2.2"},
        {"192.0.0x.2", "ipv4 192.0.0.2"},
        {"127.1", "ipv4 127.0.0.1"},
        {"0", "ipv4 0.0.0.0"},
        {"4294967295", "ipv4 255.255.255.255"},
        // Last part a number, yet no address: browsers refuse the URL.
        {"4294967296", "invalid"},
        {"256.0.0.1", "invalid"},
        {"1.2.3.256", "invalid"},
        {"1.2.65536", "invalid"},
        {"1.2.3.4.5", "invalid"},
        {"08.0.0.1", "invalid"},
        {"1..2", "invalid"},
        {"example.0x", "invalid"},
        {"a.b.09", "invalid"},
        // Names: lower case, a final '.' dropped.
        {"Box.Example.", "name box.example"},
        {"pc.lan", "name pc.lan"},
        {"1.2.3.4x", "name 1.2.3.4x"},
        {"0x7f.example", "name 0x7f.example"},
        {"my_pc-1", "name my_pc-1"},
        // IPv6, in brackets, or bare as the system writes it.
        {"[::1]", "ipv6 ::1"},
        {"[::FFFF:127.0.0.1]", "ipv6 ::ffff:127.0.0.1"},
        {"fe80::1", "ipv6 fe80::1"},
        {"[::1", "invalid"},
        {"[example]", "invalid"},
        // What a host cannot hold.
        {"", "invalid"},
        {".", "invalid"},
        {"evil.example#.localhost", "invalid"},
        {"a/b", "invalid"},
        {"a?b", "invalid"},
        {"user@localhost", "invalid"},
        {"a\\b", "invalid"},
        {"a b", "invalid"},
        {"a%2eb", "invalid"},
        {"ex\xc3\xa4mple", "invalid"},
        {"a\tb", "invalid"},
    };
    for (const auto& [host, expected] : rows) EXPECT_EQ(reading(host), expected) << "[" << host << "]";
}

// Every reader of a Host header, a Referer's authority or a setting cuts it
// here: "host", "host port[p]" or "none".
TEST(BrowserHost, SplitsAnAuthorityOneWay) {
    const std::pair<const char*, const char*> rows[] = {
        {"pc.lan", "pc.lan"},
        {"pc.lan:8080", "pc.lan port[8080]"},
        {"pc.lan:", "pc.lan port[]"},
        {":8080", " port[8080]"},
        {"[::1]", "[::1]"},
        {"[::1]:8080", "[::1] port[8080]"},
        {"[::1]:", "[::1] port[]"},
        {"::1", "::1"},  // bare IPv6: no port
        {"fe80::1:8080", "fe80::1:8080"},
        {"[::1", "none"},
        {"[::1]8080", "none"},
        {"[::1]/x", "none"},
        {"", ""},
    };
    for (const auto& [authority, expected] : rows) {
        std::optional<authority_parts> parts = split_authority(authority);
        std::string cut = !parts ? "none"
                                 : std::string(parts->host) +
                                       (parts->has_port ? " port[" + std::string(parts->port) + "]" : "");
        EXPECT_EQ(cut, expected) << "[" << authority << "]";
    }
    for (const auto& [text, port] : std::vector<std::pair<const char*, int>>{
             {"80", 80}, {"080", 80}, {"65535", 65535}, {"", -1}, {"0", -1}, {"65536", -1}, {"+80", -1}, {"8o", -1}})
        EXPECT_EQ(read_port(text), port) << "[" << text << "]";
}

TEST(BrowserHost, WritesAnAuthorityAndKnowsLoopbackInEveryForm) {
    EXPECT_EQ(authority_text("::1", 8080), "[::1]:8080");
    EXPECT_EQ(authority_text("fe80::1", 0), "[fe80::1]");
    EXPECT_EQ(authority_text("[::1]", 0), "[::1]");
    EXPECT_EQ(authority_text("192.0.2.2", 80), "192.0.2.2:80");
    EXPECT_EQ(authority_text("pc.lan", 0), "pc.lan");
    EXPECT_EQ(authority_text("", 80), ":80");
    for (const char* host : {"127.0.0.1", "127.8.9.10", "127.1", "2130706433", "0x7f.1", "[::1]", "::1", "[0:0::1]"})
        EXPECT_TRUE(is_loopback_address(host)) << host;
    for (const char* host : {"localhost", "128.0.0.1", "126.255.255.255", "[::2]", "[::ffff:127.0.0.1]", "127.0.0.256",
                             "127.0.0.1.evil.example", "[::1]:80", ""})
        EXPECT_FALSE(is_loopback_address(host)) << host;
}

}  // namespace
}  // namespace qs
