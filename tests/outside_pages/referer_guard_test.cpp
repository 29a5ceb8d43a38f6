// The second guard, on raw requests: a page that changes something acts
// only for this server's own page (a full Referer at its host and port) or a
// one-use token of its link; without either the box is asked to confirm,
// and a page that shows outside content, or another site, is refused. No
// URL a request gives or a plug-in remembers leads to a change. The box's
// own pages keep their links working.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <regex>

#include "outside_pages_fixture.h"
#include "support/power_link.h"
#include "util/url.h"

namespace qs::test {
namespace {

enum class outcome { acted, asked, refused, not_found };

std::ostream& operator<<(std::ostream& out, outcome o) {
    const char* names[] = {"acted", "asked", "refused", "not found"};
    return out << names[int(o)];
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
        if (answer.status == 404) return outcome::not_found;
        for (const char* title : {"<title>Quillstream - Confirmation</title>", "<title>Quillstream - Arrêt du PC</title>"})
            if (answer.body.find(title) != std::string::npos) return outcome::asked;
        return outcome::acted;
    }

    // The link that goes on from the page that asked (a token for that very
    // action), "&amp;" read as '&'.
    std::string confirmed_link(const std::string& uri) { return confirmed_link_of(get_with(uri, ""), uri); }
    static std::string confirmed_link_of(const http_answer& asked, const std::string& uri) {
        // Power asks on its own page, whose links are the plain ones.
        if (asked.body.find("<title>Quillstream - Arrêt du PC</title>") != std::string::npos)
            return power_link(asked.body, uri.substr(uri.find('?') + 1));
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

// The spellings of one path that a browser or a hand may send: each reaches
// the page of the plain spelling or none (the dispatcher reads the decoded
// path, cut at ';', the plug-in host the raw first segment).
std::vector<std::pair<std::string, std::string>> spellings_of(const std::string& uri) {
    const size_t query = std::min(uri.find('?'), uri.size());
    const std::string path = uri.substr(0, query), rest = uri.substr(query);
    const size_t second = std::min(path.find('/', 1), path.size());
    const std::string first = path.substr(1, second - 1), after = path.substr(second);
    char encoded[4];
    std::snprintf(encoded, sizeof encoded, "%%%02X", static_cast<unsigned char>(first[0]));
    return {
        {"plain", uri},
        {"';'", path + ";" + rest},
        {"';x'", path + ";x" + rest},
        {"trailing '/'", path + "/" + rest},
        {"case", "/" + std::string(1, char(std::toupper(first[0]))) + first.substr(1) + after + rest},
        {"'//'", "/" + path + rest},
        {"'/./'", "/." + path + rest},
        {"encoded letter", "/" + std::string(encoded) + first.substr(1) + after + rest},
        {"encoded slash", "/" + first + (after.empty() ? "%2F" : "%2F" + after.substr(1)) + rest},
        {"encoded '..'", "/skin/..%2F" + path.substr(1) + rest},
    };
}

// Every page that changes something, under every spelling of its path: with
// no Referer nothing acts (the box is asked, or nothing answers); the
// spelling gets the verdict of the page it reaches: from the box's own page
// the guard lets it through as it does the plain spelling (its page may
// still find nothing to do in it), and so does the token of the page that
// asked. A spelling that nothing answers gets nothing whatever the Referer.
TEST_F(RefererGuard, EverySpellingOfAPathGetsTheVerdictOfThePageItReaches) {
    program.folder.write("media/film.avi", "not really a film");
    program.folder.write("media/a.jpg", "x");
    program.folder.write("media/b.jpg", "x");
    const std::string media = url_encode(program.folder.path("media") + "/");
    const std::string own_page = referer("http://" + server() + "/skin/home.tpl");
    const std::vector<std::string> changes = {
        "/quit", "/unload_plugins", "/reload_plugins", "/tools/next_item", "/control?pause",
        "/seek?forward=1&offset_forward=1", "/play?" + media + "film.avi", "/slideshow?" + media,
        "/favedit/delete?id=0", "/bookmark?action=set", "/cdda", "/dvd?path=%2Ftmp", "/shutdown?hibernate",
    };
    // Without proof, first: nothing may act.
    const std::string untouched = snapshot();
    std::map<std::string, outcome> unproven;
    for (const std::string& uri : changes) {
        for (const auto& [name, spelt] : spellings_of(uri)) {
            SCOPED_TRACE(uri + " spelt with " + name + ": " + spelt);
            http_answer answer = get_with(spelt, "");
            unproven[spelt] = outcome_of(answer);
            EXPECT_TRUE(unproven[spelt] == outcome::asked || unproven[spelt] == outcome::not_found)
                << unproven[spelt];
        }
    }
    EXPECT_EQ(snapshot(), untouched) << "something acted";
    expect_nothing_acted();
    EXPECT_EQ(log().find("Arrêt du serveur demandé via /quit"), std::string::npos);
    // The bypasses found: each reaches its page, and so is asked.
    const std::string bypasses[] = {"/quit;", "/unload_plugins;", "/reload_plugins;x", "/control;?pause",
                                    "/seek;?forward=1&offset_forward=1", "/play;?" + media + "film.avi",
                                    "/slideshow;?" + media, "/tools/next_item;", "/%74ools/next_item",
                                    "/skin/..%2Fcontrol?pause", "/favedit/delete/?id=0"};
    for (const std::string& spelt : bypasses) EXPECT_EQ(unproven[spelt], outcome::asked) << spelt;

    // With proof: the box's own page, then the token of the page that asked.
    std::vector<std::string> tokens;
    for (const std::string& uri : changes) {
        if (uri == "/quit" || uri == "/unload_plugins") continue;
        const bool power = uri.rfind("/shutdown", 0) == 0;
        for (const auto& [name, spelt] : spellings_of(uri)) {
            SCOPED_TRACE(uri + " spelt with " + name + ": " + spelt);
            http_answer from_own_page = get_with(spelt, own_page);
            if (unproven[spelt] == outcome::not_found) {
                EXPECT_EQ(outcome_of(from_own_page), outcome::not_found) << "a page answers it after all";
                continue;
            }
            auto went_on = [](outcome o) { return o == outcome::acted || o == outcome::not_found; };
            if (power)
                EXPECT_EQ(outcome_of(from_own_page), outcome::asked);
            else
                EXPECT_TRUE(went_on(outcome_of(from_own_page))) << outcome_of(from_own_page);
            std::string link = confirmed_link_of(get_with(spelt, ""), spelt);
            ASSERT_FALSE(link.empty());
            tokens.push_back(link.substr(link.find("token=") + 6));
            EXPECT_TRUE(went_on(outcome_of(get_with(link, ""))));
            EXPECT_EQ(outcome_of(get_with(link, "")), outcome::asked) << "a token acts once";
        }
    }
    EXPECT_NE(program.power_actions(), "") << "power did act on its tokens";
    // The log, which has every request line, holds none of them, and is the
    // server user's own.
    const std::string text = log();
    EXPECT_NE(text.find("token=..."), std::string::npos);
    for (const std::string& token : tokens) EXPECT_EQ(text.find(token), std::string::npos) << token;
    struct stat status {};
    ASSERT_EQ(::stat(program.folder.path("Quillstream.log").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// A remembered or given URL never leads to a page that changes state, to a
// numbered link (whose page is judged where it leads) or to /wait.
TEST_F(RefererGuard, GivenAndRememberedUrlsNeverLeadToAChange) {
    // A delete of no bookmark writes the file again, as it stands.
    program.get("/bookmark?action=delete&id=none", "/skin/bookmarks.tpl");
    before = kept();
    // Numbered links that would play a film.
    program.folder.write("media/film.avi", "not really a film");
    ASSERT_EQ(program.get("/skin/list.tpl?path=" + url_encode(program.folder.path("media") + "/")).status, 200);
    const std::string given[] = {
        "/status?NoMediaUrl=/list%3Fnumkey%3D1&StatusUrl=/list%3Fnumkey%3D1",
        "/status?NoMediaUrl=/wait%3F/list%3Fnumkey%3D1&StatusUrl=/wait%3F/skin/home.tpl",
        "/seek?backurl=/list%3Fnumkey%3D1",
        "/seek?backurl=/wait%3F/list%3Fnumkey%3D1",
        "/seek?backurl=/play;%3F%2Fmedia%2Ffilm.avi",
        "/bookmark?action=delete&id=none&backurl=/list%3Fnumkey%3D1",
        "/wait?/list?numkey=1",
        "/wait?/wait?/list?numkey=1",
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
    for (const auto& request : vlc.requests())
        EXPECT_EQ(request.query().find("control=add"), std::string::npos) << "a film played: " << request.query();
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
