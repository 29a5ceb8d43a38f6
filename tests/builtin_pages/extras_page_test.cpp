// /extras with plug-ins loaded into the real server.
#include <gtest/gtest.h>

#include "pages_fixture.h"

namespace qs::test {
namespace {

// Installs the prebuilt test plug-ins into the running server's plugins folder and reloads them
// before reading /extras.
class extras_page : public pages_fixture {
protected:
    // Each kind gets a folder plugins/<kind> holding builtin_extras_<kind>.so, copied from the
    // build's test plug-in directory.
    void add_plugin(const std::string& kind) {
        std::string folder_name = "plugins/" + kind;
        folder().make_dir(folder_name);
        fs::copy_file(std::string(QS_BUILTIN_TEST_PLUGINS) + "/builtin_extras_" + kind + ".so",
                      folder().path(folder_name + "/builtin_extras_" + kind + ".so"));
    }
    // Plug-ins copied in after the server started appear only once /reload_plugins has answered
    // OK.
    std::string reload_and_get_extras() {
        EXPECT_EQ(get("/reload_plugins").body, "OK");
        return get("/extras").body;
    }
    static size_t occurrences(const std::string& text, const std::string& part) {
        size_t n = 0;
        // The search resumes one character past each hit, so overlapping matches are counted too.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

// Bare has no description and is listed under its library path, its folder name and the skin's
// default extras icon. Described gives two entries: the first with its own icon, $skin expanded,
// and the second with a settings link. Hidden is left out. Access numbers run 3, 4, 5, and the
// default skin puts two cells in each row.
TEST_F(extras_page, lays_the_entries_out_in_rows_of_the_skin_columns) {
    add_plugin("bare");
    add_plugin("described");
    add_plugin("hidden");
    std::string page = reload_and_get_extras();

    const std::string cell = "<td valign=top><table><tr><td valign=top>";
    std::string bare = cell + "<img src=\"skins/default/images/extras.gif\">&nbsp;</td><td align=left width=100%>"
                              "<a href=\"plugins/bare/builtin_extras_bare.so\" tvid=\"3\" accesskey=\"3\"><span class=num>3</span> "
                              "bare</a><br>&nbsp;</td></tr></table></td>";
    std::string bookmarks = cell + "<img src=\"skins/default/images/bookmarks.gif\">&nbsp;</td><td align=left "
                                   "width=100%><a href=\"/bookmark\" tvid=\"4\" accesskey=\"4\"><span class=num>4</span> "
                                   "Signets</a><br>&nbsp;</td></tr></table></td>";
    std::string weather = cell + "<img src=\"skins/default/images/extras.gif\">&nbsp;</td><td align=left width=100%>"
                                 "<a href=\"/meteo\" tvid=\"5\" accesskey=\"5\"><span class=num>5</span> Météo</a><br>"
                                 "<font size=\"-1\"><a href=\"meteo?dpt=config\">"
                                 "[Paramétrer]</a></font></td></tr></table></td>";
    EXPECT_NE(page.find("<table><tr>" + bare + bookmarks + "</tr><tr>" + weather + "</tr></table>"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find(">hidden<"), std::string::npos);
    EXPECT_EQ(occurrences(page, "Aucune extension"), 0u);
}

// With no plug-ins the page is the blank template carrying the message; with only a hidden plug-in
// the message sits inside the extras table instead.
TEST_F(extras_page, says_so_when_nothing_is_offered) {
    std::string page = get("/extras").body;
    EXPECT_NE(page.find("Aucune extension détectée."), std::string::npos);
    EXPECT_EQ(page.find("<table><tr><td>"), std::string::npos) << "blank.tpl, not the extras table";

    add_plugin("hidden");
    page = reload_and_get_extras();
    EXPECT_NE(page.find("<table><tr><td>Aucune extension détectée.</td></tr></table>"), std::string::npos) << page;
}

}  // namespace
}  // namespace qs::test
