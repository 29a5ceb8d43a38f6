// /guidetele and the extras page through the whole program, with the real
// plug-in libraries and a scripted listings site.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/fake_http_server.h"
#include "support/headless_chromium.h"
#include "support/staged_program.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;

const std::string grid_path = "/grille/EMWD-62UN5A/EMWD-66DJXL/2_";
const std::string grid_start =
    "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" bgcolor=\"#ffffff\">";

std::string grid_page(const std::string& title) {
    return "<html><body>" + grid_start + "<tr><td><a href=\"/p\" onclick=\"fetch('/quit')\">" + title +
           "</a><script>fetch('/tools/x')</script></td></tr></table></body></html>";
}

class ListingsPage : public ::testing::Test {
protected:
    void SetUp() override {
        program.write_settings("<Services><TVListingsUrl>" + site.url("/") + "</TVListingsUrl></Services>" +
                               relay_host_setting(site));
        for (int page = 2; page <= 7; ++page)
            site.on(grid_path + std::to_string(page) + ".html", fake_response(200, grid_page("Grille " + std::to_string(page))));
        ASSERT_TRUE(program.start());
    }
    // The grid page each request of the site asked for.
    std::vector<int> pages_asked() {
        std::vector<int> pages;
        for (const auto& request : site.requests()) pages.push_back(std::stoi(request.path().substr(grid_path.size())));
        return pages;
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(program.port()); }

    fake_http_server site;
    staged_program program;
};

TEST_F(ListingsPage, FirstPageIsSixFetchedWithoutCacheAndRewritten) {
    http_answer page = program.get("/guidetele");
    EXPECT_EQ(page.status, 200);
    ASSERT_EQ(site.request_count(), 1u);
    EXPECT_EQ(site.requests()[0].target, grid_path + "6.html");
    EXPECT_EQ(site.requests()[0].header("Pragma"), "no-cache");
    EXPECT_NE(page.body.find("<title>Quillstream - Guide Télé</title>"), std::string::npos);
    EXPECT_NE(page.body.find("<p>Les programmes TV avec 127.0.0.1</p><hr noshade><!-- " + site.url("") + grid_path +
                             "6.html --><table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\">"
                             "<tr><td>Grille 6</td></tr></table></div>"),
              std::string::npos)
        << page.body;
}

TEST_F(ListingsPage, NextAndPrevStayWithinTwoAndSeven) {
    for (const char* uri : {"/guidetele?next", "/guidetele?next", "/guidetele?Next", "/guidetele?prev",
                            "/guidetele?prev", "/guidetele?prev", "/guidetele?prev", "/guidetele?prev",
                            "/guidetele?prev", "/guidetele?other", "/guidetele"})
        program.get(uri);
    EXPECT_EQ(pages_asked(), (std::vector<int>{7, 7, 7, 6, 5, 4, 3, 2, 2, 2, 2}));
}

// What the site could not give is said in the grid's place, the page's
// links below it: an error page, no answer, a page without the grid.
TEST_F(ListingsPage, FailuresAreSaidInTheGridsPlace) {
    const std::string site_name = "127.0.0.1:" + std::to_string(site.port());
    const std::pair<fake_response, std::string> cases[] = {
        {fake_response(404, "<p>Page introuvable</p>"), "Le site " + site_name + " a répondu par une erreur (HTTP 404)."},
        {fake_response::dropped(), "Le site " + site_name + " ne répond pas."},
        {fake_response(200, "<html><body><p>Nouvelle mise en page</p></body></html>"),
         "La réponse du site " + site_name + " ne contient rien d'utilisable."},
    };
    for (const auto& [answer, said] : cases) {
        SCOPED_TRACE(said);
        site.on(grid_path + "6.html", answer);
        http_answer page = program.get("/guidetele");
        EXPECT_NE(page.body.find("<div class=grid>\n<p>" + said + "</p></div>"), std::string::npos) << page.body;
        EXPECT_EQ(page.body.find("introuvable"), std::string::npos) << "the site's error page is not shown";
        EXPECT_NE(page.body.find("href=\"/skin/home.tpl\""), std::string::npos);
    }
}

// A site that never answers costs the page its time-out, not the thread.
TEST_F(ListingsPage, SilentSiteIsSaidAfterTheTimeOut) {
    site.on(grid_path + "6.html", fake_response(200, grid_page("late")).after(60s));
    http_answer page = program.get("/guidetele");
    // The page's 10 s time-out, not the site's late grid.
    EXPECT_NE(page.body.find("n'a pas répondu à temps (10 s).</p></div>"), std::string::npos) << page.body;
}

// The extras page offers the weather and the TV listings with their
// pictures; the pages they lead to answer and fit the box's screen.
TEST_F(ListingsPage, ExtrasLeadToWeatherAndListings) {
    http_answer extras = program.get("/extras");
    for (const char* entry :
         {"<img src=\"/plugins/meteo/im_meteo/meteo.gif\">&nbsp;</td><td align=left width=100%><a "
          "href=\"/wait?/meteo\" tvid=\"6\" accesskey=\"6\"><span class=num>6</span> Météo</a><br><font size=\"-1\">"
          "<a href=\"meteo?dpt=config\">[Paramétrer]</a></font>",
          "<img src=\"/plugins/guidetele/im_tele/guidetele.gif\">&nbsp;</td><td align=left width=100%><a "
          "href=\"/wait?/guidetele\" tvid=\"5\" accesskey=\"5\"><span class=num>5</span> Guides Télé</a><br>&nbsp;"})
        EXPECT_NE(extras.body.find(entry), std::string::npos) << extras.body;
    EXPECT_EQ(extras.body.find("lyrics"), std::string::npos);
    EXPECT_EQ(extras.body.find("proxy"), std::string::npos);
    for (const char* uri : {"/plugins/meteo/im_meteo/meteo.gif", "/plugins/guidetele/im_tele/guidetele.gif",
                            "/wait?/meteo", "/wait?/guidetele", "/meteo?dpt=config", "/wait?/guidetele?next",
                            "/wait?/guidetele?prev"}) {
        http_answer answer = program.get(uri);
        EXPECT_EQ(answer.status, 200) << uri;
    }
    EXPECT_EQ(program.get("/plugins/meteo/im_meteo/meteo.gif").body.substr(0, 6), "GIF89a");

    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed";
    for (const char* uri : {"/guidetele", "/meteo?dpt=config", "/extras"}) {
        EXPECT_TRUE(fits_tv_screen(base(), program.folder.path(), uri));
    }
    // A grid cut out of the tables around it ends with their closing tags,
    // which would close the page's own and push its footer down.
    site.on(grid_path + "6.html",
            fake_response(200, "<html><body><table><tr><td>" + grid_start +
                                   "<tr><td>Journal</td></tr></table></td></tr></table></div></div></td></tr>"
                                   "</table></body></html>"));
    EXPECT_TRUE(fits_tv_screen(base(), program.folder.path(), "/guidetele"));
}

}  // namespace
}  // namespace qs::test
