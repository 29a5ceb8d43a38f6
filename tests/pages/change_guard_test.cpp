// The guard of the pages that change something, on its own: what the page a
// URI reaches says it is, whatever the spelling, what a Referer says of its
// page, the decision from both, and the road of a token through a request
// (taken out of the URI, once, for its own link only), with the page that
// asks the box to confirm.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "base/errors.h"
#include "net/tools_secret.h"
#include "pages/change_guard.h"
#include "pages/page_lookup.h"
#include "pages/page_tokens.h"
#include "pages/plugin_host.h"
#include "pages/state_changes.h"
#include "server/http_request.h"
#include "support/page_engine_folder.h"

namespace qs::test {
namespace {

namespace fs = std::filesystem;

void shown_page(http_request& request) {
    request.begin_html_page();
    request.finish_response();
}

// The pages of a small program: registered pages that change something, one
// that forwards, one that shows everything else, and plug-ins that say what
// their pages are.
class PageKinds : public ::testing::Test {
protected:
    void SetUp() override {
        using enum page_kind;
        static const page_table pages = {{
            {"/", shown_page, plain},
            {"/play", shown_page, changes},
            {"/tools", shown_page, changes},
            {"/wait", shown_page, forwards},
            {"/skin", shown_page, plain},
        }};
        folder.add_plugin("changer", "changer");
        folder.add_plugin("outside", "outside");
        folder.add_plugin("strange", "strange");
        folder.add_plugin("alpha", "alpha");
        load_plugins(pages);
    }
    page_engine_folder folder;
};

// However a path is spelt, the page it reaches says what it is; a spelling
// that reaches no page (the plug-in is chosen by the raw first segment)
// runs nothing, and so changes nothing.
TEST_F(PageKinds, ThePageThatRunsSaysWhatItIsWhateverThePathsSpelling) {
    using enum page_kind;
    const std::pair<const char*, page_kind> rows[] = {
        {"/play?%2Ffilms%2Fa.avi", changes},
        {"/play;?x", changes},
        {"/play;x?y", changes},
        {"/play/", changes},
        {"//play", changes},
        {"/./play", changes},
        {"/%70lay", changes},
        {"/skin/../play", changes},
        {"/skin/..%2fplay", changes},
        {"/Play", plain},  // the static files, which answer 404
        {"/tools%2Fnext_item", changes},
        {"/quit", changes},
        {"/quit;", changes},
        {"/quit/", changes},
        {"/q%75it", changes},
        {"//unload_plugins", changes},
        {"/reload_plugins;x", changes},
        {"/quit/now", plain},
        {"/QUIT", plain},
        {"/wait?/skin/home.tpl", forwards},
        {"/wait;?/skin/home.tpl", forwards},
        {"/changer?x", changes},
        {"/changer/sub?x", changes},
        {"/changer//sub", changes},
        {"/changer;", plain},
        {"/changer;x?y", plain},
        {"/%63hanger", plain},
        {"//changer", plain},
        {"/./changer", plain},
        {"/Changer", plain},
        {"/alpha/..%2fchanger", plain},    // the path reads /changer, the raw key runs /alpha
        {"/changer/..%2falpha", changes},  // and the other way round
        {"/outside?http://site.example/", shows_outside_content},
        {"/strange", changes},  // a value no page gives counts as a change
        {"/alpha", plain},      // a plug-in that says nothing
        {"/skin/home.tpl", plain},
        {"/", plain},
    };
    for (const auto& [uri, kind] : rows) EXPECT_EQ(kind_of_page_at(uri), kind) << uri;
}

TEST_F(PageKinds, ARefererSaysWhereARequestComesFrom) {
    const std::pair<const char*, referer_source> rows[] = {
        {"", referer_source::none},
        {"/skin/home.tpl", referer_source::own_page},
        {"/play?%2Ffilms%2Fa.avi", referer_source::own_page},
        {"/alpha?x", referer_source::own_page},
        // What browsers send after a cross-site redirect or under a strict policy.
        {"/", referer_source::origin_only},
        {"/?x", referer_source::origin_only},
        {"/%2e/", referer_source::origin_only},
        // A page that forwarded to an address it was given.
        {"/wait?/list?numkey=1", referer_source::forwarded},
        {"/wait/?/x", referer_source::forwarded},
        // This machine, but not at the request's host and port.
        {":9999/skin/home.tpl", referer_source::this_machine},
        {":9999", referer_source::this_machine},
        {"http://127.0.0.1:9999/skin/home.tpl", referer_source::this_machine},
        {"http://localhost/skin/home.tpl", referer_source::this_machine},
        {"http://2130706433:8080/skin/home.tpl", referer_source::this_machine},
        {"http://localhost?x", referer_source::this_machine},
        {"//site.example/x", referer_source::this_machine},
        {"//outside?x", referer_source::this_machine},  // a page no plug-in answered
        // Pages that show outside content, under any spelling that reaches them.
        {"/outside?http://site.example/", referer_source::outside},
        {"/outside/x", referer_source::outside},
        {"http://localhost:8080/outside?x", referer_source::outside},
        {":9999/outside", referer_source::outside},
        // Other sites, and what no browser sends.
        {"http://site.example/page.html", referer_source::outside},
        {"http://127.0.0.1@site.example/", referer_source::outside},
        {"https://site.example/", referer_source::outside},
        {"site.example/x", referer_source::outside},
        {":9999@site.example/", referer_source::outside},
    };
    for (const auto& [referer, source] : rows) EXPECT_EQ(source_of_referer(referer), source) << referer;
}

// A given or remembered address leads only to a page that changes nothing,
// forwards nowhere and follows no link the server holds.
TEST_F(PageKinds, GivenAddressesLeadOnlyToPagesThatChangeNothing) {
    for (const char* url : {"/skin/home.tpl", "/alpha?x", "/outside?http://site.example/", "/", "/changer;"})
        EXPECT_TRUE(is_page_to_return_to(url)) << url;
    for (const char* url : {"/play?x", "/play;?x", "/%70lay", "/quit", "/quit;", "/wait?/skin/home.tpl", "/changer/x",
                            "/strange", "//skin/home.tpl", "http://localhost/skin/home.tpl", ""})
        EXPECT_FALSE(is_page_to_return_to(url)) << url;
}

TEST(ChangeGuard, ActsOnlyForThisServersOwnPagesOrAProof) {
    using enum guard_verdict;
    const struct {
        referer_source source;
        bool proven;
        guard_verdict change, power;
    } rows[] = {
        {referer_source::own_page, false, go_on, go_on},
        {referer_source::none, false, ask, go_on},
        {referer_source::origin_only, false, ask, go_on},
        {referer_source::forwarded, false, ask, go_on},
        {referer_source::this_machine, false, ask, go_on},
        {referer_source::none, true, go_on, go_on},
        {referer_source::forwarded, true, go_on, go_on},
        {referer_source::outside, false, refuse, refuse},
        {referer_source::outside, true, refuse, refuse},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(int(row.source)) + (row.proven ? " with a proof" : ""));
        EXPECT_EQ(judge_request(page_kind::changes, row.source, row.proven), row.change);
        EXPECT_EQ(judge_request(page_kind::changes_on_own_token, row.source, row.proven), row.power);
        for (page_kind other : {page_kind::plain, page_kind::shows_outside_content, page_kind::forwards,
                                page_kind::follows_held_link})
            EXPECT_EQ(judge_request(other, row.source, row.proven), go_on);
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
    // the guard's own answer. Power's page acts on its own token only.
    static page_answer guarded(const std::string& uri, const std::string& referer = "",
                               const std::string& secret = "") {
        const page_kind kind =
            uri.rfind("/shutdown", 0) == 0 ? page_kind::changes_on_own_token : page_kind::changes;
        return request_page_from(
            [&](http_request& request) {
                if (!secret.empty()) textmap_put(request.headers, tools_secret_header, secret);
                guard_state_change(request, kind, true);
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
    EXPECT_EQ(guarded("/control?pause&token=" + token, "http://site.example/page.html").status, 403);
    EXPECT_EQ(guarded("/control?pause&token=" + token).body(), "went on /control?pause [/control?pause] holds")
        << "a refused request spends no token";
    EXPECT_EQ(guarded("/quit", "http://site.example/").status, 403);
}

}  // namespace
}  // namespace qs::test
