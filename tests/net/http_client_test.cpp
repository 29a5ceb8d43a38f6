// The outgoing HTTP helpers against a real local server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "net/http_client.h"
#include "support/fake_http_server.h"

using namespace std::chrono_literals;
using qs::test::fake_http_server;
using qs::test::fake_response;

TEST(FetchUrl, FollowsRedirectToTheTargetBody) {
    fake_http_server server;
    server.on("/old", fake_response(302, "moved").header("Location", "/new"));
    server.on("/new", fake_response(200, "target page"));
    EXPECT_EQ(qs::fetch_url(server.url("/old"), 5), "target page");
    EXPECT_EQ(server.request_count(), 2u);
}

TEST(FetchUrl, StopsAfterBoundedRedirects) {
    fake_http_server server;
    server.on("/loop", fake_response(302, "again").header("Location", "/loop"));
    qs::fetch_url(server.url("/loop"), 10);
    EXPECT_EQ(server.request_count(), 6u) << "the first request and five redirects";
}

TEST(FetchUrl, NeverFollowsARedirectOutOfHttp) {
    fake_http_server server;
    server.on("/", fake_response(302).header("Location", "file:///etc/passwd"));
    EXPECT_EQ(qs::fetch_url(server.url("/"), 5).find("root:"), std::string::npos);
}

TEST(FetchUrl, TimeOutGivesWhatArrivedSoFar) {
    fake_http_server server;
    server.on("/slow", fake_response(200, "").after(30s));
    server.on("/half", fake_response(200, "first part").then_after(30s, " and the rest"));
    EXPECT_EQ(qs::fetch_url(server.url("/slow"), 1), "");
    EXPECT_EQ(qs::fetch_url(server.url("/half"), 1), "first part");
}

TEST(FetchUrl, ErrorsGiveTheBodyOrNothing) {
    fake_http_server server;
    server.on("/e", fake_response(500, "oops"));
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
    EXPECT_EQ(body.size(), qs::fetch_body_limit);
}

TEST(FetchUrlWithHeaders, SendsTheHeadersAndTellsTransferFromFailure) {
    fake_http_server server;
    server.on("/grid", fake_response(404, "missing grid"));
    server.on("/slow", fake_response(200, "part").then_after(30s, " rest"));
    std::string body;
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
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/old");
    EXPECT_EQ(seen[1].target, "/gone");
}

TEST(TouchUrl, FailsOnClosedPortAndTimeOut) {
    qs::test::reserved_port nothing_there;
    EXPECT_FALSE(qs::touch_url("http://127.0.0.1:" + nothing_there.text() + "/", 5));
    fake_http_server server;
    server.on("/slow", fake_response(200, "x").after(30s));
    EXPECT_FALSE(qs::touch_url(server.url("/slow"), 1));
}

TEST(SendToolsCommand, CallsTheLocalToolsPageOnTheConfiguredPort) {
    fake_http_server server;
    ::setenv("QS_HTTP_PORT", std::to_string(server.port()).c_str(), 1);
    char reply[16];
    std::fill(std::begin(reply), std::end(reply), 'z');
    EXPECT_EQ(qs::send_tools_command("run_playlist?%2Ftmp%2Fq.m3u", reply, sizeof reply), 1);
    EXPECT_EQ(std::string(reply, sizeof reply), std::string(sizeof reply, '\0'));
    EXPECT_EQ(qs::send_tools_command("set_page?play", nullptr, 0), 1);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/tools/run_playlist?%2Ftmp%2Fq.m3u");
    EXPECT_EQ(seen[1].target, "/tools/set_page?play");

    qs::test::reserved_port nothing_there;
    ::setenv("QS_HTTP_PORT", nothing_there.text().c_str(), 1);
    EXPECT_EQ(qs::send_tools_command("put_skin_background", nullptr, 0), 0);
    ::unsetenv("QS_HTTP_PORT");
}
