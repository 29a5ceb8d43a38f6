// The guard of the pages that change something, on its own: what a URI
// asks for, what a Referer says of its page, the decision from both, and the
// road of a token through a request (taken out of the URI, once, for its
// own link only), with the page that asks the box to confirm.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "base/errors.h"
#include "net/tools_secret.h"
#include "pages/change_guard.h"
#include "pages/page_tokens.h"
#include "pages/state_changes.h"
#include "server/http_request.h"
#include "support/page_engine_folder.h"

namespace qs::test {
namespace {

namespace fs = std::filesystem;

TEST(ChangeGuard, KnowsWhichPagesChangeSomething) {
    const std::pair<const char*, state_change> rows[] = {
        {"/quit", state_change::guarded},
        {"/unload_plugins", state_change::guarded},
        {"/reload_plugins?x", state_change::guarded},
        {"/tools/next_item", state_change::guarded},
        {"/tools/log_info?x", state_change::guarded},
        {"/%74ools/get_version", state_change::guarded},
        {"/skin/../tools/next_item", state_change::guarded},
        {"/favedit/delete?id=0", state_change::guarded},
        {"/bookmark?action=set", state_change::guarded},
        {"/bookmark?action=delete&id=x", state_change::guarded},
        {"/play?%2Ffilms%2Fa.avi", state_change::guarded},
        {"/slideshow?%2Fphotos", state_change::guarded},
        {"/control?pause", state_change::guarded},
        {"/seek?forward=1&offset_forward=1", state_change::guarded},
        {"/cdda", state_change::guarded},
        {"/dvd?path=%2Fdvd", state_change::guarded},
        {"/shutdown?hibernate", state_change::own_token},
        // Pages that show or move the browsing only.
        {"/quit/now", state_change::none},
        {"/favedit", state_change::none},
        {"/bookmark?action=list", state_change::none},
        {"/list?numkey=1", state_change::none},
        {"/list?path=%2F", state_change::none},
        {"/dvd", state_change::none},
        {"/play.html", state_change::none},
        {"/status?NoMediaUrl=/skin/home.tpl", state_change::none},
        {"/skin/home.tpl", state_change::none},
        {"/", state_change::none},
    };
    for (const auto& [uri, change] : rows) EXPECT_EQ(state_change_of(uri), change) << uri;
}

TEST(ChangeGuard, ReadsWhereARefererComesFrom) {
    const std::pair<const char*, referer_source> rows[] = {
        {"", referer_source::none},
        {"/skin/home.tpl", referer_source::own_page},
        {"/list?path=%2Ftmp", referer_source::own_page},
        {"/play?%2Ffilms%2Fa.avi", referer_source::own_page},
        // What browsers send after a cross-site redirect or under a strict policy.
        {"/", referer_source::origin_only},
        {"/?x", referer_source::origin_only},
        // This machine, but not at the request's host and port.
        {":9999/skin/home.tpl", referer_source::this_machine},
        {":9999", referer_source::this_machine},
        {"http://127.0.0.1:9999/skin/home.tpl", referer_source::this_machine},
        {"http://localhost/skin/home.tpl", referer_source::this_machine},
        {"http://2130706433:8080/skin/home.tpl", referer_source::this_machine},
        {"//site.example/x", referer_source::this_machine},
        // Pages that show outside content, under any of their names.
        {"/proxy?http://site.example/", referer_source::outside},
        {"/Lyrics?artist=a", referer_source::outside},
        {"/%6deteo?dpt=38", referer_source::outside},
        {"/guidetele", referer_source::outside},
        {"/skin/../proxy?x", referer_source::outside},
        {"http://localhost:8080/proxy?x", referer_source::outside},
        {":9999/guidetele", referer_source::outside},
        // Other sites, and what no browser sends.
        {"http://site.example/page.html", referer_source::outside},
        {"http://127.0.0.1@site.example/", referer_source::outside},
        {"https://site.example/", referer_source::outside},
        {"site.example/x", referer_source::outside},
        {":9999@site.example/", referer_source::outside},
    };
    for (const auto& [referer, source] : rows) EXPECT_EQ(source_of_referer(referer), source) << referer;
}

TEST(ChangeGuard, ActsOnlyForThisServersOwnPagesOrAProof) {
    using enum guard_verdict;
    const struct {
        const char* referer;
        bool proven;
        guard_verdict change, power;
    } rows[] = {
        {"/skin/home.tpl", false, go_on, go_on},
        {"", false, ask, go_on},
        {"/", false, ask, go_on},
        {":9999/skin/home.tpl", false, ask, go_on},
        {"http://127.0.0.1:9999/skin/home.tpl", false, ask, go_on},
        {"", true, go_on, go_on},
        {"/", true, go_on, go_on},
        {"/proxy?http://site.example/", false, refuse, refuse},
        {"/proxy?http://site.example/", true, refuse, refuse},
        {"http://site.example/", true, refuse, refuse},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("Referer [") + row.referer + "]" + (row.proven ? " with a proof" : ""));
        EXPECT_EQ(judge_request("/favedit/delete?id=0", row.referer, row.proven), row.change);
        EXPECT_EQ(judge_request("/shutdown?hibernate", row.referer, row.proven), row.power);
        EXPECT_EQ(judge_request("/skin/home.tpl", row.referer, row.proven), go_on);
    }
}

// A program folder with the default skin, where the guard runs in front of
// a page that says what reached it.
class ChangeGuardRequests : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(QS_STAGE_DIR) / "skins", folder.dir.path("skins"), fs::copy_options::recursive);
    }

    // What the page behind the guard saw: "went on <uri> [<token link>]", or
    // the guard's own answer.
    static page_answer guarded(const std::string& uri, const std::string& referer = "",
                               const std::string& secret = "") {
        return request_page_from(
            [&](http_request& request) {
                if (!secret.empty()) textmap_put(request.headers, tools_secret_header, secret);
                guard_state_change(request, true);
                request.begin_html_page();
                request.output->put("went on " + request.uri + " [" + request.token_link + "]" +
                                    (holds_token_for_this_link(request) ? " holds" : ""));
                request.finish_response();
            },
            uri, referer);
    }

    // The link of the confirmation page, "&amp;" read as '&'.
    static std::string confirmed_link(const page_answer& page) {
        std::smatch found;
        std::string body = page.body();
        if (!std::regex_search(body, found, std::regex("href=\"([^\"]*token=[0-9a-f]{32})\" tvid=\"1\""))) return "";
        std::string link = found[1];
        for (size_t at; (at = link.find("&amp;")) != std::string::npos;) link.replace(at, 5, "&");
        return link;
    }

    page_engine_folder folder;
};

TEST_F(ChangeGuardRequests, WithoutProofTheBoxIsAskedAndItsLinkActsOnce) {
    page_answer asked = guarded("/favedit/delete?id=0");
    EXPECT_EQ(asked.status, 200);
    EXPECT_NE(asked.body().find("<title>Quillstream - Confirmation</title>"), std::string::npos) << asked.body();
    EXPECT_NE(asked.body().find("/favedit/delete?id=0"), std::string::npos) << "what it asks for";
    EXPECT_NE(asked.body().find("href=\"/skin/home.tpl\""), std::string::npos) << "the way home";
    EXPECT_NE(asked.text.find("X-Frame-Options: DENY\r\n"), std::string::npos);
    EXPECT_NE(asked.text.find("Content-Security-Policy: frame-ancestors 'none'\r\n"), std::string::npos);
    EXPECT_EQ(asked.text.find("SAMEORIGIN"), std::string::npos);
    EXPECT_NE(asked.text.find("Cache-Control: no-store\r\n"), std::string::npos);
    std::string link = confirmed_link(asked);
    ASSERT_EQ(link.rfind("/favedit/delete?id=0&token=", 0), 0u) << asked.body();

    EXPECT_EQ(guarded(link).body(), "went on /favedit/delete?id=0 [/favedit/delete?id=0] holds");
    EXPECT_NE(confirmed_link(guarded(link)), "") << "spent: asked again";
    // Another action's token is no proof, and is spent by the try.
    std::string other = confirmed_link(guarded("/favedit/delete?id=1"));
    std::string token = other.substr(other.find("token="));
    EXPECT_NE(confirmed_link(guarded("/favedit/delete?id=0&" + token)), "");
    EXPECT_NE(confirmed_link(guarded(other)), "");
    // A query that holds nothing comes back without its '?'.
    EXPECT_EQ(guarded(confirmed_link(guarded("/control?"))).body(), "went on /control [/control] holds");
}

TEST_F(ChangeGuardRequests, TokenFieldsLeaveTheUriWhateverTheyHold) {
    const std::string power = "/shutdown?hibernate";
    const struct {
        std::string uri, expected;
    } rows[] = {
        {power + "&token=" + issue_page_token(power), "went on /shutdown?hibernate [/shutdown?hibernate] holds"},
        {"/shutdown?token=" + issue_page_token(power) + "&hibernate",
         "went on /shutdown?hibernate [/shutdown?hibernate] holds"},
        {"/shutdown?token=" + issue_page_token("/shutdown"), "went on /shutdown [/shutdown] holds"},
        {"/shutdown?a%26b&&c?d&token=x", "went on /shutdown?a%26b&&c?d []"},
        {power + "&token=", "went on /shutdown?hibernate []"},
        {power + "&token=" + issue_page_token("/shutdown?screenoff"), "went on /shutdown?hibernate []"},
        // Two tokens prove nothing, even good ones.
        {power + "&token=" + issue_page_token(power) + "&token=" + issue_page_token(power),
         "went on /shutdown?hibernate []"},
    };
    for (const auto& row : rows) EXPECT_EQ(guarded(row.uri).body(), row.expected) << row.uri;
}

TEST_F(ChangeGuardRequests, OwnPagesAndTheProgramsModulesGoOnOutsidePagesAreRefused) {
    EXPECT_EQ(guarded("/control?pause", "/play.html").body(), "went on /control?pause []");
    EXPECT_EQ(guarded("/tools/set_page?status", "", tools_secret()).body(), "went on /tools/set_page?status []");
    EXPECT_NE(confirmed_link(guarded("/tools/set_page?status", "", std::string(32, '0'))), "");
    const std::string token = issue_page_token("/control?pause");
    EXPECT_EQ(guarded("/control?pause&token=" + token, "/proxy?http://site.example/").status, 403);
    EXPECT_EQ(guarded("/control?pause&token=" + token).body(), "went on /control?pause [/control?pause] holds")
        << "a refused request spends no token";
    EXPECT_EQ(guarded("/quit", "http://site.example/").status, 403);
}

}  // namespace
}  // namespace qs::test
