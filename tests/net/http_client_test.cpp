// The outgoing HTTP helpers against a real local server.
#include <gtest/gtest.h>

#include "net/http_client.h"
#include "support/fake_http_server.h"
#include "support/scoped_env.h"

using namespace std::chrono_literals;
using qs::test::fake_http_server;
using qs::test::fake_response;

TEST(FetchUrl, FollowsRedirectToTheTargetBody) {
    fake_http_server server;
    server.on("/old", fake_response(302, "moved").header("Location", "/new"));
    server.on("/new", fake_response(200, "target page"));
    // Two recorded requests show that the redirect was followed once and the target body returned.
    EXPECT_EQ(qs::fetch_url(server.url("/old"), 5), "target page");
    EXPECT_EQ(server.request_count(), 2u);
}

TEST(FetchUrl, StopsAfterBoundedRedirects) {
    fake_http_server server;
    server.on("/loop", fake_response(302, "again").header("Location", "/loop"));
    qs::fetch_url(server.url("/loop"), 10);
    // With six requests allowed, the first plus five redirects, the sixth 302 is not followed.
    EXPECT_EQ(server.request_count(), 6u) << "the first request and five redirects";
}

TEST(FetchUrl, NeverFollowsARedirectOutOfHttp) {
    fake_http_server server;
    server.on("/", fake_response(302).header("Location", "file:///etc/passwd"));
    // Checks that no text of the local file reaches the result when the Location names another
    // scheme.
    EXPECT_EQ(qs::fetch_url(server.url("/"), 5).find("root:"), std::string::npos);
}

TEST(FetchUrl, TimeOutGivesWhatArrivedSoFar) {
    fake_http_server server;
    server.on("/slow", fake_response(200, "").after(30s));
    server.on("/half", fake_response(200, "first part").then_after(30s, " and the rest"));
    // The second argument is a time-out in seconds, as the 1 against 30-second delays shows. /slow
    // sends nothing in time and gives "", while /half gives its first part.
    EXPECT_EQ(qs::fetch_url(server.url("/slow"), 1), "");
    EXPECT_EQ(qs::fetch_url(server.url("/half"), 1), "first part");
}

TEST(FetchUrl, ErrorsGiveTheBodyOrNothing) {
    fake_http_server server;
    server.on("/e", fake_response(500, "oops"));
    // A 500 still gives its body, but a refused port and a dropped connection both give "", so an
    // empty result cannot tell failure from an empty page.
    EXPECT_EQ(qs::fetch_url(server.url("/e"), 5), "oops");
    qs::test::reserved_port nothing_there;
    EXPECT_EQ(qs::fetch_url("http://127.0.0.1:" + nothing_there.text() + "/", 5), "");
    server.on("/cut", fake_response::dropped());
    EXPECT_EQ(qs::fetch_url(server.url("/cut"), 5), "");
}

TEST(FetchUrl, BodyIsCappedAtTheLimit) {
    fake_http_server server;
    server.on("/big", fake_response(200, std::string(qs::fetch_body_limit + 100000, 'x')));
    std::string body = qs::fetch_url(server.url("/big"), 30);
    // The body is cut at exactly `fetch_body_limit`, and the 100000 extra bytes are dropped. The
    // 30-second limit leaves room for the large transfer.
    EXPECT_EQ(body.size(), qs::fetch_body_limit);
}

TEST(FetchUrlWithHeaders, SendsTheHeadersAndTellsTransferFromFailure) {
    fake_http_server server;
    server.on("/grid", fake_response(404, "missing grid"));
    server.on("/slow", fake_response(200, "part").then_after(30s, " rest"));
    std::string body;
    // True means the transfer completed, even for a 404. False on a time-out still leaves what
    // arrived in `body`.
    EXPECT_TRUE(qs::fetch_url_with_headers(server.url("/grid"), 5, {"Pragma: no-cache"}, body));
    EXPECT_EQ(body, "missing grid");
    ASSERT_EQ(server.request_count(), 1u);
    EXPECT_EQ(server.requests()[0].header("Pragma"), "no-cache");
    EXPECT_FALSE(qs::fetch_url_with_headers(server.url("/slow"), 1, {}, body));
    EXPECT_EQ(body, "part");
}

TEST(TouchUrl, SucceedsWhateverTheStatusWithoutFollowing) {
    fake_http_server server;
    server.on("/old", fake_response(302, "moved").header("Location", "/new"));
    server.on("/gone", fake_response(404, "no"));
    EXPECT_TRUE(qs::touch_url(server.url("/old"), 5));
    EXPECT_TRUE(qs::touch_url(server.url("/gone"), 5));
    auto seen = server.requests();
    // Only two requests, with no /new, show that the 302 was not followed.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/old");
    EXPECT_EQ(seen[1].target, "/gone");
}

TEST(TouchUrl, FailsOnClosedPortAndTimeOut) {
    qs::test::reserved_port nothing_there;
    // The reserved port refuses the connection, so `touch_url` reports failure.
    EXPECT_FALSE(qs::touch_url("http://127.0.0.1:" + nothing_there.text() + "/", 5));
    fake_http_server server;
    server.on("/slow", fake_response(200, "x").after(30s));
    EXPECT_FALSE(qs::touch_url(server.url("/slow"), 1));
}

// A proxy of the environment (common on company networks) that never answers:
// calls to this machine (our VLC, our /tools page) never wait for it, while
// outside sites still go through the proxy the user set.
TEST(ProxyOfTheEnvironment, IsNeverUsedForThisMachineButStillForOutsideSites) {
    fake_http_server black_hole;
    // The fallback answers any request only after an hour, so a call that went through this proxy
    // would outlast every 5-second time-out below.
    black_hole.set_fallback(fake_response(200, "").after(1h));
    fake_http_server page;
    page.on("/status.html", fake_response(200, "<status/>"));
    const std::string proxy = "http://127.0.0.1:" + std::to_string(black_hole.port());
    // An empty `no_proxy` exempts nothing, so only the client's own rule can keep local calls off
    // the proxy.
    qs::test::scoped_env http_proxy("http_proxy", proxy), all_proxy("ALL_PROXY", proxy),
        no_proxy("no_proxy", "");
    const std::string port = std::to_string(page.port());
    // LocalHost in mixed case checks that the name is compared without regard to case.
    for (const std::string& url : {"http://127.0.0.1:" + port + "/status.html", "http://localhost:" + port + "/status.html",
                                  "http://LocalHost:" + port + "/status.html"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(qs::fetch_url(url, 5), "<status/>");
        EXPECT_TRUE(qs::touch_url(url, 5));
    }
    // No connection at all shows that the proxy was bypassed, not merely contacted.
    EXPECT_EQ(black_hole.connection_count(), 0);

    fake_http_server outside_proxy;
    outside_proxy.set_fallback(fake_response(200, "through the proxy"));
    // This inner setting replaces `http_proxy` for the outside call.
    qs::test::scoped_env through("http_proxy", "http://127.0.0.1:" + std::to_string(outside_proxy.port()));
    EXPECT_EQ(qs::fetch_url("http://weather.example/today", 5), "through the proxy");
    ASSERT_EQ(outside_proxy.request_count(), 1u);
    // The proxy receives the absolute URL as its target, the form a client uses when it speaks to
    // an HTTP proxy.
    EXPECT_EQ(outside_proxy.requests()[0].target, "http://weather.example/today");
}
