// An outside site that fails, through the four pages that show one (the
// relay, the weather, the TV listings, the lyrics): each names the site and
// says why, keeps its way home, shows nothing of what the site sent, and
// the log holds one line for it.
#include <gtest/gtest.h>

#include <future>

#include "outside_pages_fixture.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;

class SiteFailures : public outside_pages_fixture {
protected:
    void SetUp() override {
        outside_pages_fixture::SetUp();
        // The first segment of the path says how the site fails.
        site.set_handler([](const recorded_request& request) {
            const std::string path = request.path();
            auto starts = [&path](const char* prefix) { return path.rfind(prefix, 0) == 0; };
            if (starts("/404/")) return fake_response(404, "<p>Introuvable ici</p>");
            if (starts("/500/")) return fake_response(500, "<p>Panne du site</p>");
            if (starts("/garbage/")) {
                static constexpr char bytes[] = "GIF89a\0\x01\x02\xff\xfe garbage";
                return fake_response(200, std::string(bytes, sizeof bytes - 1)).header("Content-Type", "text/html");
            }
            if (starts("/empty/")) return fake_response(200, "");
            if (starts("/slow/")) return fake_response(200, "<p>Trop tard</p>").after(60s);
            return fake_response(404, "");
        });
    }

    // Points every service at that base address, and lets in the site and
    // that extra host.
    void point_services_at(const std::string& base, const std::string& extra_host) {
        std::string allowed = "<RelayHost>127.0.0.1:" + std::to_string(site.port()) + "</RelayHost>";
        if (!extra_host.empty()) allowed += "<RelayHost>" + extra_host + "</RelayHost>";
        program.write_settings("<VLC><Path>/nonexistent/vlc</Path><HttpPassword>secret</HttpPassword></VLC>"
                               "<Services><LyricsUrl>" + base + "</LyricsUrl><WeatherUrl>" + base +
                               "</WeatherUrl><TVListingsUrl>" + base + "</TVListingsUrl></Services>"
                               "<Security>" + allowed + "</Security>");
    }
};

TEST_F(SiteFailures, EachPageSaysWhichSiteFailedAndWhy) {
    reserved_port closed;
    const std::string site_name = "127.0.0.1:" + std::to_string(site.port());
    struct failure_case {
        std::string base;        // the services' address
        std::string extra_host;  // let in besides the site
        std::string said;
        bool relay = true;
        // Also right: what a slow name server makes of an unknown name.
        std::string or_said = "";
    };
    const failure_case cases[] = {
        {"http://127.0.0.1:" + closed.text(), "127.0.0.1:" + closed.text(),
         "Le site 127.0.0.1:" + closed.text() + " ne répond pas."},
        // As with no network at all.
        {"http://nowhere.invalid", "nowhere.invalid",
         "Le site nowhere.invalid est introuvable : son nom est inconnu", true,
         "Le site nowhere.invalid n'a pas répondu à temps"},
        {"http://127.0.0.1:" + closed.text(), "",
         "Le site 127.0.0.1:" + closed.text() + " mène à une adresse de ce PC ou du réseau local"},
        {site.url("/404"), "", "Le site " + site_name + " a répondu par une erreur (HTTP 404)."},
        {site.url("/500"), "", "Le site " + site_name + " a répondu par une erreur (HTTP 500)."},
        {site.url("/garbage"), "", "La réponse du site " + site_name + " ne contient rien d'utilisable."},
        {site.url("/empty"), "", "Le site " + site_name + " n'a rien envoyé."},
        // The relay waits longer (RelayTransfer tests its time limits).
        {site.url("/slow"), "", "Le site " + site_name + " n'a pas répondu à temps (10 s).", false},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.said);
        auto says_why = [&c](const std::string& text) {
            return text.find(c.said) != std::string::npos ||
                   (!c.or_said.empty() && text.find(c.or_said) != std::string::npos);
        };
        point_services_at(c.base, c.extra_host);
        std::vector<std::string> pages = {"/meteo?dpt=38", "/guidetele", "/lyrics?artist=Brel&song=Amsterdam"};
        if (c.relay) pages.push_back("/proxy?" + c.base + "/page.html");
        const size_t log_before = log().size();
        // At once: a site that takes its time costs one wait.
        std::vector<std::future<http_answer>> answers;
        for (const std::string& page : pages)
            answers.push_back(std::async(std::launch::async, [this, page] { return program.get(page); }));
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(pages[i]);
            http_answer answer = answers[i].get();
            EXPECT_EQ(answer.status, 200);
            EXPECT_TRUE(says_why(answer.body)) << answer.body;
            EXPECT_NE(answer.body.find("href=\"/skin/home.tpl\""), std::string::npos) << "no way home";
            for (const char* sent : {"Introuvable ici", "Panne du site", "garbage", "GIF89a"})
                EXPECT_EQ(answer.body.find(sent), std::string::npos) << "the site's bytes are shown";
        }
        const std::string lines = log().substr(log_before);
        size_t count = 0;
        for (size_t at = lines.find("Page extérieure [" + c.base); at != std::string::npos;
             at = lines.find("Page extérieure [" + c.base, at + 1)) {
            ++count;
            const std::string line = lines.substr(at, lines.find('\n', at) - at);
            EXPECT_TRUE(says_why(line)) << line;
        }
        EXPECT_EQ(count, pages.size()) << lines;
    }
    EXPECT_EQ(program.get("/about").status, 200);
}

}  // namespace
}  // namespace qs::test
