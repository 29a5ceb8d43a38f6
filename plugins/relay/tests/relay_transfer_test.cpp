// The relay's transfer against a scripted site on 127.0.0.1, which the tests
// allow by name (Security/RelayHost) where they need to reach it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/errors.h"
#include "relay_transfer.h"
#include "support/fake_http_server.h"

namespace qs::relay {
namespace {

using namespace std::chrono_literals;
using test::fake_http_server;
using test::fake_response;

const std::vector<std::string> test_host = {"127.0.0.1"};

std::string relayed(const std::string& url, const std::vector<std::string>& allowed = test_host,
                    bool* whole = nullptr) {
    outmemory out;
    bool ok = relay_page(url, out, allowed, {2, 2});
    if (whole) *whole = ok;
    return out.text();
}

TEST(RelayTransfer, LoopbackIsNeverConnectedUnlessItsHostIsAllowed) {
    fake_http_server site;
    site.on("/page", fake_response(200, "inside"));
    bool whole = true;
    EXPECT_EQ(relayed(site.url("/page"), {}, &whole), "");
    EXPECT_FALSE(whole);
    EXPECT_EQ(site.connection_count(), 0);
    EXPECT_EQ(relayed(site.url("/page"), {"other.example"}), "");
    EXPECT_EQ(site.connection_count(), 0);
    EXPECT_EQ(relayed(site.url("/page")), "inside");
}

TEST(RelayTransfer, RedirectIsFollowedWithQueriesIntactAndScriptsRemoved) {
    fake_http_server site;
    site.on("/a?x=1&y=%20b", fake_response(302).header("Location", "/b?c=3"));
    site.on("/b?c=3", fake_response(200, "<p onclick=\"fetch('/quit')\">final</p><script>go()</script>"));
    bool whole = false;
    EXPECT_EQ(relayed(site.url("/a?x=1&y=%20b"), test_host, &whole), "<p>final</p>");
    EXPECT_TRUE(whole);
    auto requests = site.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/a?x=1&y=%20b");
    EXPECT_EQ(requests[1].target, "/b?c=3");
}

// Each redirect is a new connection, checked like the first: an allowed site
// cannot send the relay on to this machine under another name.
TEST(RelayTransfer, RedirectToAnotherLocalNameIsRefused) {
    fake_http_server site;
    std::string port = std::to_string(site.port());
    for (std::string location : {"http://localhost:" + port + "/b", "http://127.0.0.2:" + port + "/b",
                                 "http://[::ffff:127.0.0.1]:" + port + "/b", "http://[::1]:" + port + "/b"}) {
        SCOPED_TRACE(location);
        site.clear_requests();
        site.on("/a", fake_response(302).header("Location", location));
        site.on("/b", fake_response(200, "reached"));
        EXPECT_EQ(relayed(site.url("/a")), "");
        EXPECT_EQ(site.request_count(), 1u);
    }
}

TEST(RelayTransfer, FollowsAtMostFiveRedirectsOverHttpOnly) {
    fake_http_server site;
    site.set_handler([](const test::recorded_request& request) {
        int hop = std::stoi(request.path().substr(2));
        return fake_response(302, "hop").header("Location", "/r" + std::to_string(hop + 1));
    });
    EXPECT_EQ(relayed(site.url("/r0")), "");
    EXPECT_EQ(site.request_count(), 6u);

    site.clear_scripts();
    site.on("/f", fake_response(302).header("Location", "file:///etc/passwd"));
    EXPECT_EQ(relayed(site.url("/f")), "");
    for (const char* target : {"file:///etc/passwd", "gopher://127.0.0.1/", "dict://127.0.0.1/x"}) {
        bool whole = true;
        EXPECT_EQ(relayed(target, test_host, &whole), "") << target;
        EXPECT_FALSE(whole) << target;
    }
}

// The transfer gives up on a site silent for 2 s: long before the site
// sends the rest.
TEST(RelayTransfer, StalledSiteOrUnknownHostEndsTheTransfer) {
    fake_http_server site;
    site.on("/slow", fake_response(200, "start").then_after(60s, " rest"));
    auto begin = std::chrono::steady_clock::now();
    bool whole = true;
    EXPECT_EQ(relayed(site.url("/slow"), test_host, &whole), "start");
    EXPECT_FALSE(whole);
    EXPECT_EQ(relayed("http://no-such-host.invalid/", {"no-such-host.invalid"}, &whole), "");
    EXPECT_FALSE(whole);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 30s);
}

// Sockets of this process connected to the port (from /proc/net/tcp).
int connections_to(int port) {
    std::set<std::string> inodes;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16) == port) inodes.insert(inode);
    }
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:[", 0) == 0 && inodes.count(target.substr(8, target.size() - 9))) ++count;
    }
    return count;
}

// The box's connection gone: the write's exception must not cross libcurl's
// callback (which would leave the transfer and its connection behind); the
// transfer stops at once and the exception reaches the caller.
TEST(RelayTransfer, BoxGoneMidBodyStopsTheTransferAndRethrows) {
    struct gone_box : outstream {
        void do_write(const char*, size_t) override { throw estream("connection reset by peer"); }
    } box;
    fake_http_server site;
    site.on("/long", fake_response(200, "first part").then_after(60s, std::string(100000, 'x')));
    auto begin = std::chrono::steady_clock::now();
    EXPECT_THROW(relay_page(site.url("/long"), box, test_host), estream);
    // Long before the site sends the rest.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 30s);
    EXPECT_EQ(site.request_count(), 1u);
    EXPECT_EQ(connections_to(site.port()), 0) << "the connection to the site is closed";
}

}  // namespace
}  // namespace qs::relay
