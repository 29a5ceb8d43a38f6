// The editor's commands, tags and plug-in picker, run in this process on a
// favourites file of a temporary program folder; the page tests run them
// through the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "favedit_commands.h"
#include "favedit_tags.h"
#include "pages/plugin_host.h"
#include "program/builtin_pages.h"
#include "plugin_picker.h"
#include "support/current_folder.h"
#include "support/temp_folder.h"
#include "util/url.h"

namespace qs::pinedit {
namespace {

namespace fs = std::filesystem;

class FaveditEditor : public ::testing::Test {
protected:
    // Runs "/command?query" as /favedit does once its prefix is gone.
    static favedit_page run(const std::string& command, const std::string& query = "") {
        // Joining command and query with "?" gives parse_query_string the same shape as a full
        // URI. For example, run("/delete", "id=1") parses "/delete?id=1", while an empty query
        // leaves "/add_folder?" with no parameters at all.
        textmap parameters;
        parse_query_string(command + "?" + query, parameters);
        return run_favedit_command(command, parameters);
    }
    // Reads the file again on each call, so every check sees what the last command actually saved
    // rather than any copy held in memory.
    static favorite_list favorites() {
        favorite_list list;
        load_favorites(list);
        return list;
    }
    static std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& f : favorites()) out.push_back(f.title);
        return out;
    }
    // Wraps the attributes in a content tag as the template engine would hand it over, so
    // render_favedit_tag parses them the way it does on a page.
    static std::string tag(const std::string& attributes) {
        return render_favedit_tag("<content " + attributes + ">");
    }
    // A file of two sections: any save by the editor makes it one.
    void write_two_sections(const std::string& first, const std::string& second) {
        // A file with two Favorites sections lets a test tell whether a command rewrote the file,
        // since any save by the editor leaves one section.
        dir.write(favorites_file, "<Quillstream><Favorites>" + first + "</Favorites><Favorites>" + second +
                                      "</Favorites></Quillstream>");
    }
    bool file_has_one_section() const {
        std::string text = test::temp_folder::read(dir.path(favorites_file));
        // find equals rfind when there is exactly one section, but also when there is none (both
        // are npos), so this only means "not more than one".
        return text.find("<Favorites>") == text.rfind("<Favorites>");
    }

    // dir is declared before inside, so the folder exists before it becomes the current folder,
    // and the current folder is restored before the folder is removed; the relative favorites_file
    // therefore lands in it.
    test::temp_folder dir;
    test::scoped_current_folder inside{dir.path()};
};

// Commands with a value store a favourite, and the same commands without one answer the page that
// chooses it. The titles come from the last path part without its slash: "/media/Films/" gives
// "Films", and the decoded "%2Fmedia%2Fun%20%26%20deux.avi" gives "un & deux.avi".
TEST_F(FaveditEditor, AddsStoreTitledFavouritesAndBareAddsChooseTheirPage) {
    struct step {
        const char* command;
        const char* query;
        favedit_page page;
    } steps[] = {
        {"/add_folder", "add_path=/media/Films/", favedit_page::saved},
        {"/add_file", "add_file=%2Fmedia%2Fun%20%26%20deux.avi", favedit_page::saved},
        {"/add_plugin", "plugin=Signets&url=url:%2Fbookmark%3Faction%3Dlist", favedit_page::saved},
        // A plug-in without its link is stored with an empty path, which no reader keeps.
        {"/add_plugin", "plugin=Sans%20lien", favedit_page::saved},
        {"/add_folder", "", favedit_page::add_folder_root},
        {"/add_folder", "path=/media/", favedit_page::add_folder},
        {"/add_file", "path=", favedit_page::add_file_root},
        {"/add_file", "path=/media/", favedit_page::add_file},
        {"/add_plugin", "url=url:/x", favedit_page::plugin_picker},
        {"", "", favedit_page::list},
        {"/unknown", "add_path=/x", favedit_page::list},
    };
    for (const step& s : steps) EXPECT_EQ(run(s.command, s.query), s.page) << s.command << "?" << s.query;
    // Only three entries come back: the add without a link was saved with an empty path, the bare
    // adds chose pages, and the last two steps stored nothing.
    EXPECT_EQ(favorites(), (favorite_list{{"Films", "/media/Films/", ""},
                                          {"un & deux.avi", "/media/un & deux.avi", ""},
                                          {"Signets", "url:/bookmark?action=list", ""}}));
}

// A ready link is followed by the box (and by a digit key): it must name a
// page of this server, or it is never stored.
TEST_F(FaveditEditor, ReadyLinksOffThisServerAreRefusedAndNothingIsStored) {
    // The links cover one to another host, an absolute http one, a script, a backslash, an encoded
    // tab and an empty one after the marker; add_plugin's url and add_folder's add_path are both
    // checked.
    for (const char* url : {"url://evil.example/", "url:http://evil.example/", "url:javascript:alert(1)",
                            "url:/\\evil.example", "url:/%09/evil.example", "url:"}) {
        EXPECT_EQ(run("/add_plugin", std::string("plugin=X&url=") + url), favedit_page::refused_link) << url;
        EXPECT_EQ(run("/add_folder", std::string("add_path=") + url), favedit_page::refused_link) << url;
    }
    // A refusal writes nothing, so the favourites file is never even created.
    EXPECT_FALSE(fs::exists(favorites_file));
    // A local link then succeeds, which shows the refusals above came from the links themselves
    // and not from the command.
    EXPECT_EQ(run("/add_plugin", "plugin=Extras&url=url:/extras"), favedit_page::saved);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Extras"}));
}

// Each delete removes the favourite it names (the pages answer a saved
// change with a redirect to the list, so that a reload repeats nothing).
TEST_F(FaveditEditor, RepeatedDeleteRemovesTheNextFavourite) {
    // Ids count across both sections: A is 0, B is 1, C is 2 and D is 3.
    write_two_sections("<Favorite Title=\"A\" Path=\"/a\"/><Favorite Title=\"B\" Path=\"/b\"/>",
                       "<Favorite Title=\"C\" Path=\"/c\"/><Favorite Title=\"D\" Path=\"/d\"/>");
    // Out-of-range, negative, non-numeric and empty ids delete nothing, yet each still answers
    // saved and rewrites the file as one section.
    for (const char* id : {"9", "-1", "x", ""}) EXPECT_EQ(run("/delete", std::string("id=") + id), favedit_page::saved);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(file_has_one_section()) << "saved even when nothing changed";
    // Deleting id 1 twice removes B and then C, because C moves into index 1 once B is gone.
    run("/delete", "id=1");
    run("/delete", "id=1");
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "D"}));
    // Id 1 now names D, and id 0 names A, which leaves the list empty.
    run("/delete", "id=1");
    run("/delete", "id=0");
    EXPECT_TRUE(favorites().empty());
}

TEST_F(FaveditEditor, MovesAtBothEndsKeepTheOrderButRewriteTheFile) {
    // A sits in the first section and B and C in the second, so the first move merges them into
    // one.
    write_two_sections("<Favorite Title=\"A\" Path=\"/a\"/>",
                       "<Favorite Title=\"B\" Path=\"/b\"/><Favorite Title=\"C\" Path=\"/c\"/>");
    struct step {
        const char* query;
        std::vector<std::string> order;
    } steps[] = {
        {"dir=up&id=0", {"A", "B", "C"}},   {"dir=down&id=2", {"A", "B", "C"}},
        {"dir=down&id=0", {"B", "A", "C"}}, {"dir=up&id=2", {"B", "C", "A"}},
        {"dir=Up&id=1", {"B", "C", "A"}},   {"dir=down&id=x", {"B", "C", "A"}},
        {"id=1", {"B", "C", "A"}},
    };
    bool first = true;
    for (const step& s : steps) {
        EXPECT_EQ(run("/move", s.query), favedit_page::saved);
        EXPECT_EQ(titles(), s.order) << s.query;
        // Only the first step can show the rewrite, because after that save the file already has
        // one section.
        if (first) {
            EXPECT_TRUE(file_has_one_section()) << "a move that changes nothing still saves";
        }
        first = false;
    }
}

TEST_F(FaveditEditor, EditIconsAddKeepsGivenIconsAndDeleteClearsThemAll) {
    // Icons follow what is on disk, not the trailing slash. The existing folder gets folder.gif,
    // while the absent path ending in "/" gets file.gif like the real file. The "url:" page gets
    // plugin.gif, and an image already given is kept.
    std::string folder = dir.make_dir("media/Films");
    std::string file = dir.write("media/film.avi", "x");
    save_favorites({{"Dossier", folder + "/", ""},
                    {"Fichier", file, ""},
                    {"Absent", dir.path("absent/"), ""},
                    {"Page", "url:/extras", ""},
                    {"Mien", folder, "/mine.gif"}});
    run("/edit_icons", "action=add");
    std::vector<std::string> images;
    for (const auto& f : favorites()) images.push_back(f.image);
    EXPECT_EQ(images, (std::vector<std::string>{"/skin/images/folder.gif", "/skin/images/file.gif",
                                                "/skin/images/file.gif", "/skin/images/plugin.gif", "/mine.gif"}));
    // An action other than add or delete leaves the icons alone.
    run("/edit_icons", "action=other");
    EXPECT_EQ(favorites()[4].image, "/mine.gif");
    // Delete clears every image, including one the box gave itself.
    run("/edit_icons", "action=delete");
    for (const auto& f : favorites()) EXPECT_EQ(f.image, "") << f.title;
}

// Boxes editing at once: every load-change-save holds the file's lock, so no
// change is lost.
TEST_F(FaveditEditor, ConcurrentAddsAreAllKept) {
    std::vector<std::thread> boxes;
    // Six threads add ten distinct paths each, so all 60 must be there once every thread has
    // finished.
    for (int b = 0; b < 6; ++b)
        boxes.emplace_back([b] {
            for (int i = 0; i < 10; ++i)
                run("/add_folder", "add_path=/m/" + std::to_string(b) + "-" + std::to_string(i) + "/");
        });
    for (auto& t : boxes) t.join();
    EXPECT_EQ(favorites().size(), 60u);
}

// Titles and icons may come from the box: they never add markup.
TEST_F(FaveditEditor, FavoritesEditorEscapesTitlesAndIcons) {
    const std::string attributes =
        "Type=\"FavoritesEditor\" SymbolsWidth=\"90\" DeleteText=\"[x]\" UpText=\"[+]\" DownText=\"[-]\" "
        "EmptyText=\"Aucun favori\"";
    // With no favourites file yet, the tag gives EmptyText alone, without any table.
    EXPECT_EQ(tag(attributes), "Aucun favori");
    // The title carries markup and the image carries a quote that would close the src attribute,
    // so the expected output shows both escaped.
    save_favorites({{"<b>Tom & \"Jerry\"</b>", "/t/", "/i.gif\" onerror=\"x"}, {"Deux", "/d/", ""}});
    // An empty image leaves the first cell empty, and each row's links carry its index: 0, then 1.
    EXPECT_EQ(tag(attributes),
              "<table><tr><td width=35><img src=\"/i.gif&quot; onerror=&quot;x\"></td>"
              "<td>&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;</td><td width=90>"
              "<a href=/favedit/delete?id=0>[x]</a><a href=/favedit/move?dir=up&id=0>[+]</a>"
              "<a href=/favedit/move?dir=down&id=0>[-]</a></td></tr>\n"
              "<tr><td width=35></td><td>Deux</td><td width=90>"
              "<a href=/favedit/delete?id=1>[x]</a><a href=/favedit/move?dir=up&id=1>[+]</a>"
              "<a href=/favedit/move?dir=down&id=1>[-]</a></td></tr>\n</table>");
    EXPECT_EQ(tag("Type=\"favoriteseditor\""), "") << "the type is compared exactly";
}

// Path arrives as "$HTTP_path" put it in: unsafe bytes percent-encoded.
TEST_F(FaveditEditor, AddFavPathOffersTheBrowsedFolderOnly) {
    struct sample {
        const char* path;
        std::string link;
    } samples[] = {
        {"C:/Music/", "<a href=/favedit/add_folder?add_path=" + url_encode("C:/Music/") + ">Ajouter C:/Music/</a>"},
        {"/m/100%25%20%22a%22%20%3Cb%3E/",
         "<a href=/favedit/add_folder?add_path=" + url_encode("/m/100% \"a\" <b>/") +
             ">Ajouter /m/100% &quot;a&quot; &lt;b&gt;/</a>"},
        {"/m/Films/", "<a href=/favedit/add_folder?add_path=/m/Films/>Ajouter /m/Films/</a>"},
        // The folder browser's paging words and an empty path name no folder.
        {"next", ""}, {"prev", ""}, {"up", ""}, {"", ""},
    };
    for (const sample& s : samples)
        EXPECT_EQ(tag(std::string("Type=\"AddFavPath\" AddText=\"Ajouter\" Path=\"") + s.path + "\""), s.link)
            << s.path;
}

TEST_F(FaveditEditor, PluginPickerOffersEveryListedPageOnce) {
    // An empty table gives the fallback sentence and is still followed by the "Retour" link.
    EXPECT_EQ(plugin_picker_text({}),
              "<p align=left>Aucun plugin disponible</p><p align=left><a href=/favedit>Retour</a></p>");
    for (const char* kind : {"described", "bare", "content_only"}) {
        // Each test library is copied to plugins/<kind>/<kind>.so under the temporary folder,
        // which is the current folder, so that load_plugins finds it there.
        dir.make_dir(std::string("plugins/") + kind);
        fs::copy_file(std::string(QS_PINEDIT_TEST_PLUGINS) + "/pinedit_picker_" + kind + ".so",
                      dir.path(std::string("plugins/") + kind + "/" + kind + ".so"));
    }
    load_plugins(builtin_pages());
    // The snapshot is taken while the libraries are loaded; the text is built before
    // unload_plugins runs.
    std::string text = plugin_picker_text(the_plugin_host.snapshot());
    unload_plugins();
    // In key order: /meteo, /nu; the library without a path offers no page of
    // this server and is left out.
    EXPECT_EQ(text,
              "<div align=left><p>Choisissez un plugin dans la liste</p><p>"
              "<a href=/favedit/add_plugin?plugin=" + url_encode("Météo & co") + "&url=url:" +
                  url_encode("/meteo?dpt=75&x=1") + ">Météo &amp; co</a><br>"
              "<a href=/favedit/add_plugin?plugin=" + url_encode("Prévisions <7 jours>") +
                  "&url=url:/meteo>Prévisions &lt;7 jours&gt;</a><br>"
              "<a href=/favedit/add_plugin?plugin=bare&url=url:/nu>bare</a><br>"
              "</p></div><p align=left><a href=/favedit>Retour</a></p>");

    // The picker's link makes the favourite the page names.
    textmap parameters;
    // Running the picker's own link stores the favourite under the marker plus the decoded link,
    // query and all.
    parse_query_string("/add_plugin?plugin=" + url_encode("Météo & co") + "&url=url:" + url_encode("/meteo?dpt=75&x=1"),
                       parameters);
    EXPECT_EQ(run_favedit_command("/add_plugin", parameters), favedit_page::saved);
    EXPECT_EQ(favorites(), (favorite_list{{"Météo & co", "url:/meteo?dpt=75&x=1", ""}}));
}

}  // namespace
}  // namespace qs::pinedit
