// The second guard, on raw requests: a page that changes something refuses a
// request referred by a page that shows outside content (or by another
// site), and no URL a request gives or a plug-in remembers leads there. The
// box's own pages keep their links working.
#include <gtest/gtest.h>

#include "outside_pages_fixture.h"
#include "support/power_link.h"

namespace qs::test {
namespace {

class RefererGuard : public outside_pages_fixture {
protected:
    http_answer get_referred(const std::string& uri, const std::string& referer) {
        return program.send("GET " + uri + " HTTP/1.0\r\nHost: " + server() + "\r\nReferer: " + referer + "\r\n\r\n");
    }
};

TEST_F(RefererGuard, PagesThatChangeStateRefuseWhatOutsidePagesReferTo) {
    std::string standby = power_link(program.get("/extras").body, "hibernate");
    ASSERT_FALSE(standby.empty());
    const std::string changes[] = {
        "/quit",
        "/unload_plugins",
        "/reload_plugins",
        "/tools/log_error?x",
        "/tools/next_item",
        standby,
        "/shutdown?confirmed",
        "/favedit/delete?id=0",
        "/favedit/add_folder?add_path=/tmp/x",
        "/favedit/edit_icons?action=add",
        "/bookmark?action=delete&id=bcdefghijk&backurl=/bookmark%3Faction%3Dlist",
        "/bookmark?action=set",
        "/list?numkey=1",
    };
    const std::string referers[] = {
        "http://" + server() + "/proxy?http://site.example/",
        "http://" + server() + "/lyrics?artist=a&song=b",
        "http://" + server() + "/meteo?dpt=38",
        "http://" + server() + "/guidetele",
        "http://localhost:" + std::to_string(program.port()) + "/Proxy?x",  // another of its names
        "http://" + server() + "/%70roxy?x",
        "http://site.example/page.html",  // a page of another site
    };
    for (const std::string& uri : changes) {
        for (const std::string& referer : referers) {
            SCOPED_TRACE(uri + " from " + referer);
            EXPECT_EQ(get_referred(uri, referer).status, 403);
        }
    }
    expect_nothing_acted();

    // From the box's own pages they work, the refused power link included.
    EXPECT_EQ(program.get("/favedit/delete?id=0", "/skin/favedit_list.tpl").status, 200);
    EXPECT_EQ(kept().favorites.find("Films"), std::string::npos);
    EXPECT_EQ(program.get(standby, "/extras").status, 200);
    EXPECT_TRUE(eventually([&] { return program.power_actions() == "suspend\n"; }));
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
