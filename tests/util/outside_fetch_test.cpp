// The one address policy of fetches from outside sites (weather, TV
// listings, lyrics, the CD database gateway), on every redirect: a site let
// in by Security/RelayHost cannot send the fetch on to this machine under
// another name or port.
#include <gtest/gtest.h>

#include <chrono>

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
    EXPECT_EQ(fetch_outside_page(site.url("/a"), 5).body, "page");
    outside_page page = fetch_outside_page(site.url("/b"), 5, {"Pragma: no-cache"});
    EXPECT_TRUE(page.ok());
    EXPECT_EQ(page.body, "page");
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
        outside_page page = fetch_outside_page(target, 5);
        EXPECT_EQ(page.reason, outside_reason::refused);
        EXPECT_EQ(page.body, "");
        site.on("/r", fake_response(302).header("Location", target));
        page = fetch_outside_page(site.url("/r"), 5);
        EXPECT_EQ(page.reason, outside_reason::refused);
        EXPECT_EQ(page.body, "");
        // The log names the address refused and the entry that lets it through.
        EXPECT_EQ(page.detail.rfind("adresse ", 0), 0u) << page.detail;
        EXPECT_NE(page.detail.find(" refusée : "), std::string::npos) << page.detail;
        EXPECT_NE(page.detail.find("<RelayHost>"), std::string::npos) << page.detail;
    }
    EXPECT_EQ(inner.connection_count(), 0);
}

// Each way a site fails is told apart: the page says which (util/outside_failure.h).
TEST_F(OutsideFetch, EachFailureHasItsReason) {
    folder.write("Quillstream.xml", "<Quillstream><Security><RelayHost>127.0.0.1</RelayHost>"
                                    "<RelayHost>nowhere.invalid</RelayHost></Security></Quillstream>");
    test::reserved_port closed;
    site.on("/404", fake_response(404, "<p>Introuvable</p>"));
    site.on("/500", fake_response(500, "<p>Panne</p>"));
    site.on("/empty", fake_response(200, ""));
    site.on("/dropped", fake_response::dropped());
    site.on("/slow", fake_response(200, "late").after(std::chrono::seconds(30)));
    site.on("/binary", fake_response(200, std::string("GIF89a\0\1\2", 9)).header("Content-Type", "text/html"));
    site.on("/picture", fake_response(200, "GIF89a").header("Content-Type", "image/gif"));
    struct failure_case {
        std::string url;
        outside_reason reason;
        long status;
    };
    const failure_case cases[] = {
        {"http://127.0.0.1:" + closed.text() + "/", outside_reason::no_answer, 0},
        {site.url("/dropped"), outside_reason::no_answer, 0},
        {"http://nowhere.invalid/", outside_reason::unknown_name, 0},
        {site.url("/slow"), outside_reason::time_out, 0},
        {site.url("/404"), outside_reason::http_status, 404},
        {site.url("/500"), outside_reason::http_status, 500},
        {site.url("/empty"), outside_reason::empty, 200},
        {site.url("/binary"), outside_reason::nothing_usable, 200},
        {site.url("/picture"), outside_reason::nothing_usable, 200},
        {"/meteo/region.pl?dept=38", outside_reason::no_address, 0},  // no site set
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.url);
        // One second makes the silent site a time-out; the others, a name
        // server slow on a loaded machine included, are given their time.
        outside_page page = fetch_outside_page(c.url, c.reason == outside_reason::time_out ? 1 : 60);
        EXPECT_EQ(page.reason, c.reason);
        EXPECT_EQ(page.status, c.status);
        EXPECT_EQ(page.body, "") << "a failure shows nothing of the answer";
        EXPECT_NE(outside_failure_text(page), "");
    }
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
    // IPv6: bare, any port; in brackets, with its port.
    const std::vector<std::string> ipv6 = {"::1", "[FD00::5]:8080", "[fd00::6"};
    EXPECT_TRUE(is_allowed_outside_host("::1", 9999, ipv6));
    EXPECT_TRUE(is_allowed_outside_host("fd00::5", 8080, ipv6));
    EXPECT_FALSE(is_allowed_outside_host("fd00::5", 8081, ipv6));
    EXPECT_FALSE(is_allowed_outside_host("fd00::6", 80, ipv6)) << "an entry not closed names nothing";
}

}  // namespace
}  // namespace qs
