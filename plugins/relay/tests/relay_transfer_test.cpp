// The relay's transfer against a scripted site on 127.0.0.1, which the tests
// allow by name (Security/RelayHost) where they need to reach it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "base/errors.h"
#include "relay_transfer.h"
#include "socket_count.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"

namespace qs::relay {
namespace {

using namespace std::chrono_literals;
using test::connections_to;
using test::fake_http_server;
using test::fake_response;

const std::vector<std::string> test_host = {"127.0.0.1"};

// Limits short enough for a test: connecting, and a site that sends less
// than a kilobyte a second, end the transfer within seconds.
relay_limits quick_limits() {
    relay_limits limits;
    limits.connect_timeout_seconds = 2;
    limits.low_speed_seconds = 2;
    return limits;
}

// Limits no test reaches: only what the test is about can end its transfer.
relay_limits lasting_limits() {
    const long seconds = std::chrono::duration_cast<std::chrono::seconds>(test::longer_than_any_test).count();
    relay_limits limits;
    limits.low_speed_seconds = seconds;
    limits.total_seconds = seconds;
    return limits;
}

std::string relayed(const std::string& url, const std::vector<std::string>& allowed = test_host,
                    bool* whole = nullptr, outside_reason* reason = nullptr) {
    outmemory out;
    outside_outcome outcome = relay_page(url, out, allowed, quick_limits());
    if (whole) *whole = outcome.ok();
    if (reason) *reason = outcome.reason;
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

// The page's own links go through the relay again, resolved against the
// address the page came from after its redirects.
TEST(RelayTransfer, RedirectIsFollowedWithQueriesIntactAndThePageFiltered) {
    fake_http_server site;
    site.on("/a?x=1&y=%20b", fake_response(302).header("Location", "/dir/b?c=3"));
    site.on("/dir/b?c=3", fake_response(200, "<p onclick=\"fetch('/quit')\">final <a href=\"next?d=4\">n</a>"
                                             "<img src=/quit></p><script>go()</script>"));
    bool whole = false;
    EXPECT_EQ(relayed(site.url("/a?x=1&y=%20b"), test_host, &whole),
              "<p>final <a href=\"/proxy?" + site.url("/dir/next?d=4") + "\">n</a><img></p>");
    EXPECT_TRUE(whole);
    auto requests = site.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/a?x=1&y=%20b");
    EXPECT_EQ(requests[1].target, "/dir/b?c=3");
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

// A link to a picture or a program is no page: nothing of it is written.
TEST(RelayTransfer, AnswerThatIsNoTextWritesNothing) {
    fake_http_server site;
    site.on("/photo.jpg", fake_response(200, std::string(5000, 'x')).header("Content-Type", "image/jpeg"));
    site.on("/setup.exe", fake_response(200, std::string("MZ\0\0", 4) + std::string(5000, 'x')));
    for (const char* path : {"/photo.jpg", "/setup.exe"}) {
        outside_reason reason = outside_reason::none;
        EXPECT_EQ(relayed(site.url(path), test_host, nullptr, &reason), "") << path;
        EXPECT_EQ(reason, outside_reason::nothing_usable) << path;
    }
}

// The short limits, not the site, end a stalled transfer (it would come
// whole a minute on) and a trickle (it never ends).
TEST(RelayTransfer, StalledOrSlowSiteOrUnknownHostEndsTheTransfer) {
    fake_http_server site;
    site.on("/slow", fake_response(200, "start").then_after(60s, " rest"));
    outside_reason reason = outside_reason::none;
    EXPECT_EQ(relayed(site.url("/slow"), test_host, nullptr, &reason), "start");
    EXPECT_EQ(reason, outside_reason::time_out);
    // A few bytes a second forever: below a kilobyte a second it ends.
    site.on("/trickle", fake_response::raw_bytes("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nstart")
                            .then_repeat(std::string(100, 'x'), 200ms));
    reason = outside_reason::none;
    EXPECT_EQ(relayed(site.url("/trickle"), test_host, nullptr, &reason).substr(0, 5), "start");
    EXPECT_EQ(reason, outside_reason::time_out);

    // The name server may be slow on a loaded machine: its answer decides,
    // not the short limits above.
    relay_limits patient = quick_limits();
    patient.connect_timeout_seconds = 60;
    outmemory out;
    reason = relay_page("http://no-such-host.invalid/", out, {"no-such-host.invalid"}, patient).reason;
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(reason, outside_reason::unknown_name);
}

// A site fast enough never to stall, and that never ends, still ends at the
// total time.
TEST(RelayTransfer, TransferEndsAfterItsTotalTime) {
    fake_http_server site;
    site.on("/endless", fake_response::raw_bytes("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n")
                            .then_repeat(std::string(4096, 'x'), 50ms));
    relay_limits limits = lasting_limits();
    limits.total_seconds = 2;
    outmemory out;
    EXPECT_EQ(relay_page(site.url("/endless"), out, test_host, limits).reason, outside_reason::time_out);
    EXPECT_GT(out.text().size(), 4096u);
}

// The box's connection gone: the write's exception must not cross libcurl's
// callback (which would leave the transfer and its connection behind); the
// transfer stops at once and the exception reaches the caller.
TEST(RelayTransfer, BoxGoneMidBodyStopsTheTransferAndRethrows) {
    struct gone_box : outstream {
        void do_write(const char*, size_t) override { throw estream("connection reset by peer"); }
    } box;
    fake_http_server site;
    // The site holds the rest for ever: only the box's leaving ends this.
    site.on("/long", fake_response::raw_bytes("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nfirst part")
                         .then_hold());
    EXPECT_THROW(relay_page(site.url("/long"), box, test_host, lasting_limits()), estream);
    EXPECT_EQ(site.request_count(), 1u);
    EXPECT_EQ(connections_to(site.port()), 0) << "the connection to the site is closed";
}

// The box gone while the site sends nothing: the transfer does not wait for
// the site's silence to end it (never, here), but notices the box.
TEST(RelayTransfer, BoxGoneWhileTheSiteIsSilentEndsTheTransfer) {
    struct leaving_box : outstream {
        std::atomic<bool> gone{false};
        void do_write(const char*, size_t) override {
            if (gone) throw estream("connection reset by peer");
        }
    } box;
    fake_http_server site;
    site.on("/silent", fake_response::raw_bytes("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nfirst").then_hold());
    std::function<bool()> box_gone = [&box] { return bool(box.gone); };
    std::thread leave([&] {
        site.wait_for_requests(1, test::wait_limit);
        box.gone = true;
    });
    EXPECT_THROW(relay_page(site.url("/silent"), box, test_host, lasting_limits(), box_gone), estream);
    leave.join();
    EXPECT_EQ(connections_to(site.port()), 0) << "the connection to the site is closed";
}

// The relay gathers text into large sends, yet a slow site's text reaches
// the box as it comes, not when the page ends.
TEST(RelayTransfer, TextReachesTheBoxWhileTheSiteStillHoldsTheRest) {
    struct watching_box : outstream {
        std::mutex lock;
        std::string text;
        std::atomic<bool> gone{false};
        void do_write(const char* data, size_t size) override {
            if (gone) throw estream("connection reset by peer");
            std::lock_guard<std::mutex> hold(lock);
            text.append(data, size);
        }
        bool shows(const std::string& part) {
            std::lock_guard<std::mutex> hold(lock);
            return text.find(part) != std::string::npos;
        }
    } box;
    fake_http_server site;
    site.on("/held", fake_response::raw_bytes("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<p>first part")
                         .then_hold());
    std::function<bool()> box_gone = [&box] { return bool(box.gone); };
    bool arrived = false;
    std::thread watch([&] {
        arrived = test::eventually([&] { return box.shows("first part"); });
        box.gone = true;  // ends the transfer
    });
    EXPECT_THROW(relay_page(site.url("/held"), box, test_host, lasting_limits(), box_gone), estream);
    watch.join();
    EXPECT_TRUE(arrived) << "the text the site sent stayed in the relay";
}

}  // namespace
}  // namespace qs::relay
