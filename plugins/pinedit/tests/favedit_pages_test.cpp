// The favourites editor as the box reaches it, through the whole program:
// from the home page's link to the editor, through its add pages with digit
// keys and the plug-in picker, back to the home page's favourites.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/fake_http_server.h"
#include "support/headless_chromium.h"
#include "support/staged_program.h"
#include "support/strict_xml.h"
#include "util/favorites.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::test {
namespace {

// Only the editor's list page carries this title, which lets tests tell a success from an error
// page.
const std::string list_title = "<title>Quillstream - Favoris</title>";

// The digit the add page gives the entry showing this name, "" when none.
std::string digit_of(const std::string& page, const std::string& name) {
    // Captures the digit cell and the link text of each row, with an optional icon between them.
    // The text is compared with html_escape(name) because the page shows names escaped, and the
    // first matching row wins.
    std::regex row("<td class=num>([0-9]+)</td><td class=kind>(?:<img [^>]*>)?</td><td><a [^>]*>([^<]*)</a>");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it)
        if ((*it)[2] == html_escape(name)) return (*it)[1];
    return "";
}

class FaveditPages : public ::testing::Test {
protected:
    // Films and Musique each hold one file; the ASSERT stops the test when the program does not
    // start against the fake VLC server.
    void SetUp() override {
        media = program.folder.make_dir("media") + "/";
        program.folder.write("media/Films/film.avi", "x");
        program.folder.write("media/Musique/chanson.mp3", "x");
        ASSERT_TRUE(program.start_with_fake_vlc(vlc.port()));
    }
    favorite_list favorites() const {
        favorite_list list;
        // The file is read from the staged program's folder, where the running server saves it.
        load_favorites(list, program.folder.path("Favorites.xml"));
        return list;
    }

    fake_http_server vlc;
    staged_program program;
    std::string media;
};

// The whole road with the remote: home, the editor, a folder picked with a
// digit key, added, and shown on the home page.
TEST_F(FaveditPages, HomeLinkLeadsToTheEditorWhereADigitKeyAndTheAddLinkAddAFolder) {
    http_answer home = program.get("/skin/home.tpl");
    ASSERT_NE(home.body.find("href=\"/favedit\""), std::string::npos) << home.body;
    // An empty list shows the EmptyText of the skin's FavoritesEditor tag, "Aucun favori".
    http_answer page = program.get("/favedit");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(list_title), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("Aucun favori"), std::string::npos);

    page = program.get("/favedit/add_folder");
    EXPECT_NE(page.body.find("<title>Quillstream - Ajouter un dossier</title>"), std::string::npos);
    EXPECT_NE(page.body.find("href=\"/favedit/add_folder?path=/\""), std::string::npos) << page.body;

    page = program.get("/favedit/add_folder?path=" + url_encode(media));
    std::string digit = digit_of(page.body, "Films/");
    ASSERT_FALSE(digit.empty()) << page.body;
    EXPECT_EQ(digit_of(page.body, "chanson.mp3"), "") << "folders only";
    // The digit is sent to /list together with the add page's URI. The answer is the add page of
    // Films/, whose footer names the folder.
    page = program.get("/list?numkey=" + digit, "/favedit/add_folder?path=" + url_encode(media));
    EXPECT_NE(page.body.find("<td class=foot>" + media + "Films/</td>"), std::string::npos) << page.body;

    // The add link is taken from the page itself, as the box would follow it.
    std::string add = unquoted_link_starting(page.body, "/favedit/add_folder?add_path=");
    ASSERT_FALSE(add.empty()) << page.body;
    page = program.get(add);
    EXPECT_NE(page.body.find(list_title), std::string::npos);
    EXPECT_NE(page.body.find("<td>Films</td>"), std::string::npos) << page.body;
    // The title drops the trailing slash, while the stored path keeps it.
    EXPECT_EQ(favorites(), (favorite_list{{"Films", media + "Films/", ""}}));

    home = program.get("/skin/home.tpl");
    // The home page links the favourite to /list with its path url-encoded and without the
    // trailing slash.
    EXPECT_NE(home.body.find("href=\"/list?path=" + url_encode(media + "Films") + "\""), std::string::npos)
        << home.body;
}

// The add page of a folder of several pages, paged with its own links, still
// offers to add that folder.
TEST_F(FaveditPages, PagingTheAddFolderPageKeepsItsAddLink) {
    const std::string many = program.folder.make_dir("media/Beaucoup") + "/";
    // Twelve subfolders are enough to split the folder into two pages.
    for (int i = 0; i < 12; ++i) program.folder.make_dir("media/Beaucoup/dossier " + std::to_string(i));
    const std::string add = "/favedit/add_folder?add_path=" + url_encode(many);
    http_answer page = program.get("/favedit/add_folder?path=" + url_encode(many));
    EXPECT_NE(page.body.find("Page 1 / 2"), std::string::npos) << page.body;
    EXPECT_EQ(unquoted_link_starting(page.body, "/favedit/add_folder?add_path="), add);
    for (const char* move : {"next", "prev"}) {
        SCOPED_TRACE(move);
        // "next" and "prev" reach AddFavPath as paging words, so the link names the folder the
        // browser shows, which is still the one being paged.
        page = program.get("/favedit/add_folder?path=" + std::string(move));
        EXPECT_EQ(unquoted_link_starting(page.body, "/favedit/add_folder?add_path="), add) << page.body;
    }
    // After next and then prev, the browser is back on the first page.
    EXPECT_NE(page.body.find("Page 1 / 2"), std::string::npos);
    program.get(add);
    EXPECT_EQ(favorites(), (favorite_list{{"Beaucoup", many, ""}}));
}

// A file is added from its folder's page: its link is the add itself.
TEST_F(FaveditPages, AddFilePagesListFilesWhoseLinksAddThem) {
    http_answer page = program.get("/favedit/add_file");
    EXPECT_NE(page.body.find("<title>Quillstream - Ajouter un fichier</title>"), std::string::npos);
    page = program.get("/favedit/add_file?path=" + url_encode(media + "Musique/"));
    std::string digit = digit_of(page.body, "chanson.mp3");
    ASSERT_FALSE(digit.empty()) << page.body;
    // On a file page the digit key adds the file at once, and the answer is the list showing it.
    page = program.get("/list?numkey=" + digit, "/favedit/add_file");
    EXPECT_NE(page.body.find("<td>chanson.mp3</td>"), std::string::npos) << page.body;
    EXPECT_EQ(favorites(), (favorite_list{{"chanson.mp3", media + "Musique/chanson.mp3", ""}}));
}

// Names that try to rewrite the page, and a folder named like the editor's
// own path, are stored whole and shown as text.
TEST_F(FaveditPages, HostileAndFaveditNamedFoldersAreStoredWholeAndShownEscaped) {
    // These names hold quotes, markup, a percent sign and a plus; one is named like the editor's
    // path, and one looks like a query string.
    const std::string names[] = {"a \"b\" <i>c 100% +1", "favedit", "x&y=z?w"};
    for (const std::string& name : names) {
        std::string folder = program.folder.make_dir("media/" + name + "/sous") + "/";
        http_answer page = program.get("/favedit/add_folder?add_path=" + url_encode(folder));
        EXPECT_NE(page.body.find("<td>sous</td>"), std::string::npos) << name;
        // Through the add page, whose link comes from "$HTTP_path".
        page = program.get("/favedit/add_folder?path=" + url_encode(media + name + "/"));
        std::string add = unquoted_link_starting(page.body, "/favedit/add_folder?add_path=");
        ASSERT_FALSE(add.empty()) << name << page.body;
        EXPECT_NE(page.body.find(">Ajouter aux favoris : " + html_escape(media + name + "/") + "</a>"),
                  std::string::npos)
            << page.body;
        page = program.get(add);
        EXPECT_NE(page.body.find("<td>" + html_escape(name) + "</td>"), std::string::npos) << page.body;
    }
    // Each name adds its "sous" folder directly first and then the folder itself through its add
    // page, so the paths alternate in that order.
    favorite_list stored = favorites();
    ASSERT_EQ(stored.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[2 * i].path, media + names[i] + "/sous/");
        EXPECT_EQ(stored[2 * i + 1].path, media + names[i] + "/");
    }
}

TEST_F(FaveditPages, PickerTurnsAPluginPageIntoAFavouriteAndForeignLinksAreRefused) {
    http_answer page = program.get("/favedit/add_plugin");
    EXPECT_NE(page.body.find("<p>Choisissez un plugin dans la liste</p>"), std::string::npos) << page.body;
    // The library's own plug-in set: the bookmarks and the editor itself.
    EXPECT_NE(page.body.find(">Edition des favoris</a><br>"), std::string::npos);
    std::string link = "/favedit/add_plugin?plugin=Signets&url=url:" + url_encode("/bookmark?action=list");
    ASSERT_NE(page.body.find("<a href=" + link + ">Signets</a>"), std::string::npos) << page.body;
    page = program.get(link);
    EXPECT_NE(page.body.find("<td>Signets</td>"), std::string::npos);
    http_answer home = program.get("/skin/home.tpl");
    EXPECT_NE(home.body.find("href=\"/bookmark?action=list\""), std::string::npos) << home.body;

    // A link to another host is answered with a 200 page that explains the refusal, and the count
    // stays at the single Signets favourite.
    page = program.get("/favedit/add_plugin?plugin=Ailleurs&url=url:%2F%2Fevil.example%2F");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("le favori n'a pas été ajouté"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<a href=/favedit>Retour</a>"), std::string::npos);
    EXPECT_EQ(favorites().size(), 1u);
}

// A NUL cut the stored path short, and control characters made a file no
// XML parser reads. The box is told and nothing is stored; a line feed,
// which XML carries, is stored exactly.
TEST_F(FaveditPages, TextTheFileCannotKeepIsRefusedWithAMessage) {
    // One favourite is stored first, so the file exists and its bytes can be compared after each
    // refusal.
    program.get("/favedit/add_folder?add_path=" + url_encode(media + "Films/"));
    const std::string file = program.folder.path("Favorites.xml");
    const std::string before = temp_folder::read(file);
    // The three cases are a NUL and a control byte in a path, and an escape byte in a plug-in
    // title.
    for (const std::string uri : {"/favedit/add_folder?add_path=%2Fmedia%2Fa%00b%2F",
                                  "/favedit/add_folder?add_path=%2Fmedia%2F%01%2F",
                                  "/favedit/add_plugin?plugin=Sig%1Bnets&url=url:%2Fbookmark"}) {
        SCOPED_TRACE(uri);
        http_answer page = program.get(uri);
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find("Ce favori contient un caractère nul ou un caractère de contrôle"), std::string::npos)
            << page.body;
        EXPECT_NE(page.body.find("<a href=/favedit>Retour</a>"), std::string::npos);
        EXPECT_EQ(temp_folder::read(file), before);
    }
    http_answer page = program.get("/favedit/add_folder?add_path=" + url_encode(media + "deux\nlignes/"));
    EXPECT_NE(page.body.find(list_title), std::string::npos) << page.body;
    // The line feed survives in both the title and the path.
    EXPECT_EQ(favorites().back(), (favorite_entry{"deux\nlignes", media + "deux\nlignes/", ""}));
    // A strict XML parser reads back the same value from the second Favorite, since XPath counts
    // from 1.
    EXPECT_EQ(strict_xml_value(file, "/Quillstream/Favorites/Favorite[2]/@Path"), media + "deux\nlignes/");
}

// A folder named in an 8-bit code page, kept in a file written on Windows or
// added from the box, keeps its bytes through every edit: the home page
// leads to it, and the pages show its name in the letters it was written in.
TEST_F(FaveditPages, FavouritesOfAnEightBitFolderKeepTheirBytesThroughEditsAndLeadToIt) {
    program.folder.write("media/caf\xE9/chanson.mp3", "x");
    program.folder.write("media/cr\xEApe/film.avi", "x");
    // The titles and paths are raw 8-bit bytes, written straight into the file without any
    // conversion.
    program.folder.write("Favorites.xml",
                         "<Quillstream><Favorites>"
                         "<Favorite Title=\"T\xEAte \x80\" Path=\"" + media + "Films/\" Image=\"\"/>"
                         "<Favorite Title=\"Caf\xE9\" Path=\"" + media + "caf\xE9/\" Image=\"\"/>"
                         "<Favorite Title=\"Musique\" Path=\"" + media + "Musique/\" Image=\"\"/>"
                         "</Favorites></Quillstream>");
    // Deleting id 2 drops Musique, moving 0 down swaps the first two favourites, and the add
    // appends crêpe; each step must answer the list.
    for (const std::string& uri : {std::string("/favedit/delete?id=2"), std::string("/favedit/move?dir=down&id=0"),
                                   "/favedit/add_folder?add_path=" + url_encode(media + "cr\xEApe/")}) {
        http_answer page = program.get(uri);
        EXPECT_NE(page.body.find(list_title), std::string::npos) << uri << page.body;
    }
    EXPECT_EQ(favorites(), (favorite_list{{"Caf\xE9", media + "caf\xE9/", ""},
                                          {"T\xEAte \x80", media + "Films/", ""},
                                          {"cr\xEApe", media + "cr\xEApe/", ""}}));
    const std::string editor = program.get("/favedit").body;
    // The pages show the stored bytes as the letters of the expected strings, while the file keeps
    // the original bytes.
    for (const char* shown : {"<td>Café</td>", "<td>Tête €</td>", "<td>crêpe</td>"})
        EXPECT_NE(editor.find(shown), std::string::npos) << shown << editor;

    const http_answer home = program.get("/skin/home.tpl");
    for (const char* folder : {"caf\xE9", "cr\xEApe"}) {
        SCOPED_TRACE(folder);
        // The link url-encodes the raw bytes of the path, and following it must list the folder's
        // own file.
        const std::string link = "/list?path=" + url_encode(media + folder);
        ASSERT_NE(home.body.find("href=\"" + link + "\""), std::string::npos) << home.body;
        const http_answer list = program.get(link);
        EXPECT_EQ(list.status, 200);
        // folder[1] is 'a' only in "caf\xE9", so that folder expects chanson.mp3 and "cr\xEApe"
        // expects film.avi.
        EXPECT_NE(list.body.find(std::string(">") + (folder[1] == 'a' ? "chanson.mp3" : "film.avi") + "</a>"),
                  std::string::npos)
            << list.body;
    }
    EXPECT_NE(home.body.find("</span>&nbsp; Café</a>"), std::string::npos) << home.body;
}

// A change answers with the way to the list, which changes nothing: the page
// the box then shows, reloaded, repeats no change.
TEST_F(FaveditPages, AChangeLeadsToTheListSoThatAReloadRepeatsNothing) {
    for (const char* name : {"Films", "Musique"}) program.get("/favedit/add_folder?add_path=" + url_encode(media + name + "/"));
    for (const char* change : {"/favedit/move?dir=down&id=0", "/favedit/delete?id=0",
                               "/favedit/edit_icons?action=add"}) {
        SCOPED_TRACE(change);
        // Sent as a raw HTTP/1.0 request with a Referer, the change is answered with a 303
        // redirect to /favedit instead of a page.
        const http_answer answer = program.send("GET " + std::string(change) + " HTTP/1.0\r\nHost: 127.0.0.1:" +
                                                std::to_string(program.port()) + "\r\nReferer: http://127.0.0.1:" +
                                                std::to_string(program.port()) + "/favedit\r\n\r\n");
        EXPECT_EQ(answer.status, 303);
        EXPECT_EQ(answer.header("Location"), "/favedit");
        const favorite_list before = favorites();
        // Loading the list twice must leave the favourites exactly as the change left them.
        for (int reload = 0; reload < 2; ++reload) {
            EXPECT_NE(program.get("/favedit").body.find(list_title), std::string::npos);
        }
        EXPECT_EQ(favorites(), before);
    }
    // The move put Musique first and the delete of id 0 removed it. The icon add then gave Films
    // its folder icon.
    EXPECT_EQ(favorites(), (favorite_list{{"Films", media + "Films/", "/skin/images/folder.gif"}}));
}

// A change that cannot be written says so on the page, with the reason and
// the way back, and the log says it too.
TEST_F(FaveditPages, AChangeThatCannotBeWrittenSaysSoOnThePage) {
    // A folder at the file's path makes every save fail, including saves of changes that do
    // nothing.
    program.folder.make_dir("Favorites.xml");  // a folder where the file should go
    for (const std::string& uri : {"/favedit/add_folder?add_path=" + url_encode(media + "Films/"),
                                   std::string("/favedit/delete?id=0"), std::string("/favedit/move?dir=up&id=1"),
                                   std::string("/favedit/edit_icons?action=add")}) {
        SCOPED_TRACE(uri);
        http_answer page = program.get(uri);
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find("Les favoris n'ont pas pu être enregistrés : Favorites.xml n'a pas pu être écrit ("),
                  std::string::npos)
            << page.body;
        EXPECT_NE(page.body.find("Rien n'a été changé."), std::string::npos);
        EXPECT_NE(page.body.find("<a href=/favedit>Retour</a>"), std::string::npos);
        // No error page may carry the list's title.
        EXPECT_EQ(page.body.find(list_title), std::string::npos) << "no page that looks like success";
    }
    // The same message reaches the log file with the prefix "Erreur: ".
    EXPECT_NE(temp_folder::read(program.folder.path("Quillstream.log"))
                  .find("Erreur: Les favoris n'ont pas pu être enregistrés : Favorites.xml n'a pas pu être écrit ("),
              std::string::npos);
}

TEST_F(FaveditPages, ListLinksMoveDeleteAndGiveIconsThatExist) {
    for (const char* name : {"Films", "Musique"}) program.get("/favedit/add_folder?add_path=" + url_encode(media + name + "/"));
    // Moving 0 down shows Musique before Films, and the delete links are numbered in the new
    // order.
    http_answer page = program.get("/favedit/move?dir=down&id=0");
    EXPECT_LT(page.body.find("<td>Musique</td>"), page.body.find("<td>Films</td>"));
    EXPECT_NE(page.body.find("<a href=/favedit/delete?id=1>"), std::string::npos);

    page = program.get("/favedit/edit_icons?action=add");
    EXPECT_NE(page.body.find("<img src=\"/skin/images/folder.gif\">"), std::string::npos) << page.body;
    // Each icon the editor can give must be served by the skin.
    for (const char* icon : {"folder", "file", "plugin"})
        EXPECT_EQ(program.get(std::string("/skin/images/") + icon + ".gif").status, 200) << icon;

    // After the move, id 0 is Musique.
    page = program.get("/favedit/delete?id=0");
    EXPECT_EQ(page.body.find("<td>Musique</td>"), std::string::npos);
    EXPECT_NE(page.body.find("<td>Films</td>"), std::string::npos);
}

// Both libraries offer their page on the extras page, with their icons.
TEST_F(FaveditPages, ExtrasPageListsTheEditorAndTheBookmarksWithTheirIcons) {
    http_answer extras = program.get("/extras");
    // Each tuple gives the link, the digit key, the title and the icon of one library on the
    // extras page.
    for (const auto& [link, digit, title, icon] :
         {std::tuple{"/favedit", "4", "Edition des favoris", "favorites.gif"},
          std::tuple{"/bookmark?action=list", "3", "Signets", "bookmarks.gif"}}) {
        EXPECT_NE(extras.body.find(std::string("<a href=\"") + link + "\" tvid=\"" + digit + "\" accesskey=\"" + digit +
                                   "\"><span class=num>" + digit + "</span> " + title + "</a>"),
                  std::string::npos)
            << extras.body;
        std::string picture = std::string("skins/default/images/") + icon;
        EXPECT_NE(extras.body.find("<img src=\"" + picture + "\">"), std::string::npos);
        // The icon path is taken relative to the server root, and both it and the library's own
        // link must answer 200.
        EXPECT_EQ(program.get("/" + picture).status, 200);
        EXPECT_EQ(program.get(link).status, 200) << link;
    }
}

// With many long names every page of the editor still fits the TV's screen.
TEST_F(FaveditPages, EveryEditorPageFitsTheScreenWithLongNames) {
    // A missing Chromium fails the test rather than skipping it.
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed at " << chromium_path;
    const std::string long_name = "Un nom de dossier vraiment très long pour un écran de télévision";
    // Fourteen long folder names, and files of the same names, fill the list, the add pages and
    // the file page.
    for (int i = 0; i < 14; ++i) {
        std::string folder = program.folder.make_dir("media/" + long_name + " " + std::to_string(i)) + "/";
        program.folder.write("media/Musique/" + long_name + " " + std::to_string(i) + ".mp3", "x");
        program.get("/favedit/add_folder?add_path=" + url_encode(folder));
    }
    program.get("/favedit/edit_icons?action=add");
    const std::string base = "http://127.0.0.1:" + std::to_string(program.port());
    // The pages checked include the editor's pages, the picker and the refusal page for a foreign
    // link.
    for (const std::string& uri :
         {std::string("/favedit"), std::string("/favedit/add_folder"), std::string("/favedit/add_file"),
          "/favedit/add_folder?path=" + url_encode(media), "/favedit/add_file?path=" + url_encode(media + "Musique/"),
          std::string("/favedit/add_plugin"), std::string("/favedit/add_plugin?plugin=X&url=url://x")}) {
        EXPECT_TRUE(fits_tv_screen(base, program.folder.path(), uri));
    }
}

}  // namespace
}  // namespace qs::test
