// The one address policy of fetches from outside sites (weather, TV
// listings, lyrics, the CD database gateway), on every redirect: a site let
// in by Security/RelayHost cannot send the fetch on to this machine under
// another name or port.
#include <gtest/gtest.h>

#include "support/current_folder.h"
#include "support/fake_http_server.h"
#include "support/temp_folder.h"
#include "util/outside_fetch.h"

namespace qs {
namespace {

using test::fake_http_server;
using test::fake_response;

class OutsideFetch : public ::testing::Test {
protected:
    OutsideFetch() { folder.write("Quillstream.xml", "<Quillstream>" + test::relay_host_setting(site) + "</Quillstream>"); }

    test::temp_folder folder;
    test::scoped_current_folder inside{folder.path()};
    fake_http_server site;   // let in, by address and port
    fake_http_server inner;  // a private service of this machine
};

TEST_F(OutsideFetch, AllowedSiteIsFetchedRedirectsIncluded) {
    site.on("/a", fake_response(302).header("Location", "/b"));
    site.on("/b", fake_response(200, "page"));
    EXPECT_EQ(fetch_outside_url(site.url("/a"), 5), "page");
    std::string body;
    EXPECT_TRUE(fetch_outside_url_with_headers(site.url("/b"), 5, {"Pragma: no-cache"}, body));
    EXPECT_EQ(body, "page");
    EXPECT_EQ(site.requests().back().header("Pragma"), "no-cache");
}

TEST_F(OutsideFetch, NothingElseOfThisMachineIsReachedDirectlyOrByRedirect) {
    inner.set_fallback(fake_response(200, "private"));
    const std::string port = std::to_string(inner.port());
    const std::string targets[] = {
        "http://127.0.0.1:" + port + "/x",  // the allowed address at another port
        "http://localhost:" + port + "/x",
        "http://127.0.0.2:" + port + "/x",
        "http://[::1]:" + port + "/x",
        "http://[::ffff:127.0.0.1]:" + port + "/x",
        "http://0.0.0.0:" + port + "/x",
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        EXPECT_EQ(fetch_outside_url(target, 5), "");
        site.on("/r", fake_response(302).header("Location", target));
        EXPECT_EQ(fetch_outside_url(site.url("/r"), 5), "");
        std::string body;
        EXPECT_FALSE(fetch_outside_url_with_headers(site.url("/r"), 5, {}, body));
        EXPECT_EQ(body, "");
    }
    EXPECT_EQ(inner.connection_count(), 0);
}

TEST(OutsideHosts, AllowedByNameOrByNameAndPort) {
    const std::vector<std::string> allowed = {"test.example", "127.0.0.1:8000"};
    EXPECT_TRUE(is_allowed_outside_host("test.example", 1234, allowed));
    EXPECT_TRUE(is_allowed_outside_host("TEST.example", 80, allowed));
    EXPECT_TRUE(is_allowed_outside_host("127.0.0.1", 8000, allowed));
    EXPECT_TRUE(is_allowed_outside_host("2130706433", 8000, allowed)) << "the same address, as a browser reads it";
    EXPECT_FALSE(is_allowed_outside_host("127.0.0.1", 8080, allowed));
    EXPECT_FALSE(is_allowed_outside_host("localhost", 8000, allowed));
    EXPECT_FALSE(is_allowed_outside_host("other.example", 80, {}));
}

}  // namespace
}  // namespace qs
