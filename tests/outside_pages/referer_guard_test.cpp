// The second guard, on raw requests: a page that changes something acts
// only for this server's own page (a full Referer at its host and port) or a
// one-use token of its link; without either the box is asked to confirm,
// and a page that shows outside content, or another site, is refused. No
// URL a request gives or a plug-in remembers leads to a change. The box's
// own pages keep their links working.
#include <gtest/gtest.h>

#include <regex>

#include "outside_pages_fixture.h"
#include "support/power_link.h"

namespace qs::test {
namespace {

enum class outcome { acted, asked, refused };

std::ostream& operator<<(std::ostream& out, outcome o) {
    return out << (o == outcome::acted ? "acted" : o == outcome::asked ? "asked" : "refused");
}

class RefererGuard : public outside_pages_fixture {
protected:
    // The request with that Referer header line ("" for none).
    http_answer get_with(const std::string& uri, const std::string& referer_line) {
        return program.send("GET " + uri + " HTTP/1.0\r\nHost: " + server() + "\r\n" + referer_line + "\r\n");
    }
    static std::string referer(const std::string& address) { return "Referer: " + address + "\r\n"; }

    static outcome outcome_of(const http_answer& answer) {
        if (answer.status == 403) return outcome::refused;
        for (const char* title : {"<title>Quillstream - Confirmation</title>", "<title>Quillstream - Arrêt du PC</title>"})
            if (answer.body.find(title) != std::string::npos) return outcome::asked;
        return outcome::acted;
    }

    // The link that goes on from the page that asked (a token for that very
    // action), "&amp;" read as '&'.
    std::string confirmed_link(const std::string& uri) {
        http_answer asked = get_with(uri, "");
        if (uri.rfind("/shutdown?", 0) == 0) return power_link(asked.body, uri.substr(10));
        std::smatch found;
        if (!std::regex_search(asked.body, found, std::regex("href=\"([^\"]*token=[0-9a-f]{32})\" tvid=\"1\"")))
            return "";
        std::string link = found[1];
        for (size_t at; (at = link.find("&amp;")) != std::string::npos;) link.replace(at, 5, "&");
        return link;
    }

    // Everything a change could touch: the files, VLC's commands, power.
    std::string snapshot() {
        kept_state files = kept();
        std::string commands;
        for (const auto& request : vlc.requests())
            if (request.path() == "/control.html") commands += request.query() + "\n";
        return files.settings + files.favorites + files.bookmarks + commands + program.power_actions();
    }
};

// Every change × where it comes from: acted, asked or refused.
TEST_F(RefererGuard, EveryChangeActsOnlyForThisServersOwnPageOrItsToken) {
    const std::string port = std::to_string(program.port());
    const std::string own_page = referer("http://" + server() + "/skin/home.tpl");
    struct condition {
        std::string name;
        std::string referer_line;
        outcome change;  // power asks on its own page as well
    };
    const std::vector<condition> conditions = {
        {"no Referer", "", outcome::asked},
        {"this server's origin alone", referer("http://" + server() + "/"), outcome::asked},
        {"this machine at another port", referer("http://127.0.0.1:1/skin/home.tpl"), outcome::asked},
        {"this machine under another name", referer("http://localhost:" + port + "/skin/home.tpl"), outcome::asked},
        {"a relayed page", referer("http://" + server() + "/proxy?http://site.example/"), outcome::refused},
        {"the lyrics", referer("http://" + server() + "/lyrics?artist=a&song=b"), outcome::refused},
        {"another site", referer("http://site.example/page.html"), outcome::refused},
    };
    const std::vector<std::string> changes = {
        "/quit",
        "/unload_plugins",
        "/reload_plugins",
        "/tools/play_item?item=4",
        "/tools/next_item",
        "/control?pause",
        "/seek?forward=1&offset_forward=1",
        "/favedit/delete?id=0",
        "/favedit/add_folder?add_path=%2Ftmp%2Fguard",
        "/bookmark?action=set",
        "/bookmark?action=delete&id=bcdefghijk&backurl=/bookmark%3Faction%3Dlist",
        "/shutdown?hibernate",
        "/shutdown?confirmed",
    };
    // A token the server gave for another action.
    const std::string other_token = [&] {
        std::string link = confirmed_link("/favedit/delete?id=9");
        return link.substr(link.find("token="));
    }();
    const std::string untouched = snapshot();
    for (const std::string& uri : changes) {
        for (const condition& when : conditions) {
            SCOPED_TRACE(uri + " from " + when.name);
            EXPECT_EQ(outcome_of(get_with(uri, when.referer_line)), when.change);
        }
        SCOPED_TRACE(uri + " with another action's token");
        EXPECT_EQ(outcome_of(get_with(uri + (uri.find('?') == std::string::npos ? "?" : "&") + other_token, "")),
                  outcome::asked);
    }
    EXPECT_EQ(snapshot(), untouched) << "something acted";
    expect_nothing_acted();

    // From the box's own page, and with the token of the page that asked,
    // each acts, once (power on its token only). The commands that end the
    // plug-ins and the program come last.
    for (const std::string& uri : changes) {
        if (uri == "/quit" || uri == "/unload_plugins") continue;
        SCOPED_TRACE(uri);
        bool power = uri.rfind("/shutdown", 0) == 0;
        std::string before = snapshot();
        EXPECT_EQ(outcome_of(get_with(uri, own_page)), power ? outcome::asked : outcome::acted);
        std::string link = confirmed_link(uri);
        ASSERT_FALSE(link.empty());
        EXPECT_EQ(outcome_of(get_with(link, "")), outcome::acted);
        EXPECT_EQ(outcome_of(get_with(link, "")), outcome::asked) << "a token acts once";
        // The plug-ins and a second delete leave nothing to see here.
        if (uri != "/reload_plugins" && uri.find("action=delete") == std::string::npos) {
            // Power acts once the box has its page.
            EXPECT_TRUE(eventually([&] { return snapshot() != before; })) << "nothing changed";
        }
    }
    EXPECT_TRUE(eventually([&] { return program.power_actions() == "suspend\npoweroff\n"; }))
        << program.power_actions();
    EXPECT_EQ(get_with(confirmed_link("/unload_plugins"), "").body, "OK");
    EXPECT_EQ(program.get("/favedit").status, 404) << "the plug-ins are gone";
    EXPECT_EQ(get_with("/quit", own_page).body, "OK");
    EXPECT_TRUE(program.wait_for_exit(std::chrono::seconds(30)));
}

// A remembered or given URL never leads to a page that changes state.
TEST_F(RefererGuard, GivenAndRememberedUrlsNeverLeadToAChange) {
    // A delete of no bookmark writes the file again, as it stands.
    program.get("/bookmark?action=delete&id=none", "/skin/bookmarks.tpl");
    before = kept();
    const std::string given[] = {
        "/status?NoMediaUrl=/quit&StatusUrl=/favedit/delete%3Fid%3D0",
        "/status",
        "/status?StatusUrl=/list%3Fnumkey%3D1",
        "/seek?backurl=/quit",
        "/seek?backurl=/bookmark%3Faction%3Ddelete%26id%3Dbcdefghijk",
        "/bookmark?action=delete&id=none&backurl=/favedit/delete%3Fid%3D0",
        "/bookmark?action=delete&id=none&backurl=/shutdown%3Fconfirmed",
        "/wait?/quit",
        "/wait?/unload_plugins",
    };
    for (const std::string& uri : given) program.get(uri, "/skin/home.tpl");
    expect_nothing_acted();
    EXPECT_EQ(log().find("Arrêt du serveur demandé via /quit"), std::string::npos);
}

// A power favourite followed by its digit key holds no live token: the box
// is asked to confirm.
TEST_F(RefererGuard, PowerFavouriteThroughItsDigitKeyAsksFirst) {
    http_answer home = program.get("/skin/home.tpl");
    std::string shown = power_link(home.body, "hibernate");
    ASSERT_FALSE(shown.empty()) << home.body;
    http_answer page = program.get("/list?numkey=2", "/skin/home.tpl");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<title>Quillstream - Arrêt du PC</title>"), std::string::npos) << page.body;
    expect_nothing_acted();
}

}  // namespace
}  // namespace qs::test
