// Every page of the default skin rendered by headless Chromium at 720x576
// through the real server: every picture a page asks for must exist, and
// every link to a page or file of the skin must answer.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "pages_fixture.h"
#include "support/headless_chromium.h"

namespace qs::test {
namespace {

class skin_in_chromium : public pages_fixture {
protected:
    void SetUp() override {
        pages_fixture::SetUp();
        // The extras page with entries, so its pictures show.
        folder().make_dir("plugins/described");
        fs::copy_file(std::string(QS_BUILTIN_TEST_PLUGINS) + "/builtin_extras_described.so",
                      folder().path("plugins/described/builtin_extras_described.so"));
        EXPECT_EQ(get("/reload_plugins").body, "OK");
    }

    // The DOM Chromium built for the page ("" when Chromium failed).
    std::string render(const std::string& url, const std::string& name) {
        return render_in_chromium(url, folder().make_dir("chromium/" + name));
    }

    // Requests answered since the log offset (target -> status), from the
    // server's response lines.
    std::map<std::string, int> logged_requests(size_t from) {
        std::map<std::string, int> out;
        std::string log = server->log().substr(from);
        static const std::regex line("code (\\d+) : \\[[^\\]]*\\] \\[GET ([^ \\]]+) HTTP");
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
            out[(*it)[2]] = std::stoi((*it)[1]);
        return out;
    }

    std::string base() const { return "http://localhost:" + std::to_string(server->port); }
};

// Whether a link leads to a page or file the skin itself provides (commands
// and plug-in pages are outside the skin).
bool is_skin_link(const std::string& path) {
    static const std::set<std::string> pages = {"/play.html", "/settings.html", "/extras", "/about", "/config"};
    std::string bare = path.substr(0, path.find('?'));
    return bare.rfind("/skin/", 0) == 0 || bare.rfind("/skins/", 0) == 0 || pages.count(bare) > 0;
}

TEST_F(skin_in_chromium, every_page_shows_its_pictures_and_links_within_the_skin_answer) {
    if (!fs::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed at " << chromium_path;
    std::vector<std::string> pages = {"/about", "/extras", "/play.html", "/settings.html", "/config",
                                      "/wait?/about", "/tools/toggle_sound", "/tools/repair_sound"};
    for (const auto& entry : fs::directory_iterator(folder().path("skins/default"))) {
        std::string name = entry.path().filename();
        if (entry.path().extension() == ".tpl" || entry.path().extension() == ".html") pages.push_back("/skin/" + name);
    }

    static const std::regex reference("(href|src)=\"([^\"]*)\"");
    std::set<std::string> checked;
    int index = 0;
    for (const auto& page : pages) {
        SCOPED_TRACE(page);
        size_t log_start = server->log().size();
        std::string dom = render(base() + page, "page" + std::to_string(index++));
        ASSERT_NE(dom.find("</html>"), std::string::npos) << "Chromium rendered nothing for " << page;
        EXPECT_NE(dom.find("UTF-8"), std::string::npos) << "UTF-8 declared";

        auto fetched = logged_requests(log_start);
        int pictures = 0;
        for (const auto& [target, status] : fetched) {
            // The browser's own icon request is no picture of the page.
            if (target == page || target == "/favicon.ico") continue;
            ++pictures;
            EXPECT_EQ(status, 200) << "missing picture " << target;
            EXPECT_EQ(target.find("//"), std::string::npos) << "doubled '/' in " << target;
        }
        if (page == "/extras") {
            EXPECT_GE(pictures, 2);
        }

        for (std::sregex_iterator it(dom.begin(), dom.end(), reference), end; it != end; ++it) {
            std::string link = (*it)[2];
            std::string path = link;
            if (path.rfind(base(), 0) == 0) path = path.substr(base().size());
            if (!path.empty() && path[0] != '/' && path.find(':') == std::string::npos) path = "/" + path;
            if (!is_skin_link(path) || !checked.insert(path).second) continue;
            // Entities in the DOM's attributes.
            std::string target = path;
            for (size_t at; (at = target.find("&amp;")) != std::string::npos;) target.replace(at, 5, "&");
            EXPECT_EQ(get(target, "localhost").status, 200) << "broken link " << link << " on " << page;
        }
    }
    EXPECT_GT(checked.size(), 5u);
}

}  // namespace
}  // namespace qs::test
