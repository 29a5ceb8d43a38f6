// The default skin's pages as a new user meets them with the remote: a digit
// key leads to one link only, the main links have one, the home page
// focuses one link, a folder of several pages gives its page number once,
// and the play page follows the playback with no key pressed.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include <filesystem>

#include "support/fake_http_server.h"
#include "support/headless_chromium.h"
#include "support/staged_program.h"
#include "util/url.h"

namespace qs::test {
namespace {

class SkinKeys : public ::testing::Test {
protected:
    void SetUp() override {
        media = program.folder.make_dir("media") + "/";
        for (int i = 0; i < 12; ++i) program.folder.make_dir("media/dossier " + std::to_string(i));
        ASSERT_TRUE(program.start_with_fake_vlc(vlc.port()));
    }
    // The digit key of each link that has one, by the start of its target.
    static std::multimap<std::string, std::string> digit_keys(const std::string& page) {
        std::multimap<std::string, std::string> keys;
        std::regex link("<a href=\"([^\"]*)\"[^>]* tvid=\"([0-9])\"");
        for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it)
            keys.emplace((*it)[2], (*it)[1]);
        return keys;
    }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    fake_http_server vlc;
    staged_program program;
    std::string media;
};

TEST_F(SkinKeys, EachDigitKeyOfAPageLeadsToOneLinkAndTheMainLinksHaveOne) {
    struct row {
        std::string uri;
        std::vector<std::string> numbered;  // links that must answer a digit key
    } rows[] = {
        {"/skin/home.tpl", {"/list?path=~", "/status?", "/extras", "/cdda"}},
        {"/extras",
         {"/skin/home.tpl", "/play.html", "/about", "/bookmark", "/favedit", "/wait?/guidetele", "/wait?/meteo",
          "/shutdown?token", "/shutdown?hibernate", "/shutdown?screenoff"}},
        {"/list?path=" + url_encode(media), {}},
        {"/favedit", {"/favedit/add_folder", "/favedit/add_file", "/favedit/add_plugin", "/skin/home.tpl"}},
        {"/favedit/add_folder?path=" + url_encode(media), {}},
        {"/bookmark?action=list", {"/skin/home.tpl", "/play.html", "/extras"}},
        {"/play.html", {"/control?pause", "/control?stop", "/skin/home.tpl"}},
        {"/skin/status.tpl", {"/control?pause", "/skin/playlist.tpl", "/skin/home.tpl"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.uri);
        http_answer page = program.get(r.uri);
        ASSERT_EQ(page.status, 200);
        const auto keys = digit_keys(page.body);
        for (char digit = '0'; digit <= '9'; ++digit)
            EXPECT_LE(keys.count(std::string(1, digit)), 1u) << "digit " << digit << " leads to two links";
        for (const std::string& link : r.numbered) {
            bool found = false;
            for (const auto& [digit, target] : keys) found = found || target.rfind(link, 0) == 0;
            EXPECT_TRUE(found) << link << " has no digit";
        }
    }
    // The numbers take room: the pages that gained them still fit the screen.
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed at " << chromium_path;
    for (const char* uri : {"/skin/home.tpl", "/extras"})
        EXPECT_TRUE(fits_tv_screen("http://127.0.0.1:" + std::to_string(program.port()), program.folder.path(), uri));
}

TEST_F(SkinKeys, TheHomePageFocusesOneLinkWithOrWithoutFavourites) {
    EXPECT_EQ(count(program.get("/skin/home.tpl").body, " focused"), 1u);
    program.get("/favedit/add_folder?add_path=" + url_encode(media + "dossier 1/"));
    program.get("/favedit/add_folder?add_path=" + url_encode(media + "dossier 2/"));
    http_answer home = program.get("/skin/home.tpl");
    EXPECT_EQ(count(home.body, " focused"), 1u) << home.body;
    EXPECT_NE(home.body.find("<a focused href=\"/list?path=" + url_encode(media + "dossier 1")), std::string::npos);
}

// The home page gives the favourites the digits 1 to 6: with eight of them
// no digit is written twice, each of the six leads to its favourite, and
// the two others are links without a number.
TEST_F(SkinKeys, TheHomePageNumbersOnlyTheFavouritesItsDigitsReach) {
    for (int i = 0; i < 8; ++i)
        program.get("/favedit/add_folder?add_path=" + url_encode(media + "dossier " + std::to_string(i) + "/"));
    const http_answer home = program.get("/skin/home.tpl");
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_LE(count(home.body, "<span class=num>" + std::string(1, digit) + "</span>"), 1u)
            << "digit " << digit << " labels two links";
    for (int i = 0; i < 8; ++i) {
        const std::string folder = "dossier " + std::to_string(i);
        SCOPED_TRACE(folder);
        const std::string label = i < 6 ? "<span class=num>" + std::to_string(i + 1) + "</span>&nbsp; " : "";
        EXPECT_NE(home.body.find("\">" + label + folder + "</a>"), std::string::npos) << home.body;
        if (i >= 6) continue;
        program.get("/skin/home.tpl");
        const http_answer list = program.get("/list?numkey=" + std::to_string(i + 1));
        EXPECT_NE(list.body.find("<div class=clip>" + media + folder + "</div>"), std::string::npos) << list.body;
    }
}

TEST_F(SkinKeys, AFolderOfSeveralPagesGivesItsPageOnceAndThePlayPageRefreshesItself) {
    http_answer page = program.get("/list?path=" + url_encode(media));
    EXPECT_EQ(count(page.body, "Page "), 1u) << page.body;
    EXPECT_NE(page.body.find("Page 1/2"), std::string::npos);
    page = program.get("/play.html");
    EXPECT_NE(page.body.find("<meta http-equiv=\"refresh\" content=\"10;url=/play.html\">"), std::string::npos);
}

}  // namespace
}  // namespace qs::test
