// The folder tags and the /list decisions, run in this process against a
// media tree; the page tests run them through the server.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "browse_state.h"
#include "support/current_folder.h"
#include "support/eventually.h"
#include "folder_tags.h"
#include "media_tree.h"
#include "pages/page_tokens.h"
#include "pages/plugin_host.h"
#include "program/builtin_pages.h"
#include "util/favorites.h"
#include "util/skin.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::folderview {
namespace {

// Whether the thread sleeps on that lock: in a futex wait on a word of the
// lock's own (Linux's view of a blocked thread).
bool waits_on(pid_t thread, const void* lock, size_t size) {
    // Linux writes the thread's current system call to this file as its number followed by its
    // arguments in hex. For a futex, the first argument is the address of the word being waited
    // on.
    std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    std::string word;
    // If the thread is not inside a system call, the first word is not a number and the read
    // fails. That case, and any call other than futex, counts as not waiting.
    if (!(call >> number >> word) || number != SYS_futex) return false;
    // stoull with base 16 accepts the "0x" prefix that the file puts on each argument.
    const uintptr_t address = std::stoull(word, nullptr, 16), begin = reinterpret_cast<uintptr_t>(lock);
    // A wait on any word inside the lock object counts, not only on its first byte. That is why
    // the caller passes the lock's size.
    return address >= begin && address < begin + size;
}

// These are the DirList attributes that list.tpl would give. With NumIndexes on, ItemPrefix
// expands to the index and the kind's icon letter, so the parent link reads "[0 P]" and the first
// folder or file reads "[1 D]", "[1 A]" and so on.
const char* const list_attributes =
    "FolderUrl=\"/list?path=\" FileUrl=\"/play?\" NumIndexes=\"1\" MaxSize=\"40\" "
    "ItemPrefix=\"[$Index $Icon]\" ItemSuffix=\"\" ParentIcon=\"P\" FolderIcon=\"D\" "
    "PlaylistIcon=\"L\" VideoIcon=\"V\" AudioIcon=\"A\" ImageIcon=\"I\"";

// Each test runs inside a fresh temporary folder that holds a media tree, with that folder as the
// current folder. The browse position is shared by the whole process, so every test starts it from
// its default.
class FolderTags : public ::testing::Test {
protected:
    void SetUp() override {
        media = test::make_media_tree(dir);
        // The position is read and written by the tags and by list_request_target from any thread,
        // so even this reset takes the lock.
        std::lock_guard lock(position_lock);
        position = browse_position();
    }

    // A single tag is rendered on its own, exactly as if the template held it. The returned text
    // is all the renderer wrote. Any change the tag makes to the shared position stays after the
    // call.
    static std::string tag(const std::string& text) {
        folder_tag_renderer renderer("<content " + text + ">");
        renderer.render_folder_tag();
        return renderer.output;
    }
    // SetPath then DirList, as list.tpl holds them.
    std::string list(const std::string& path, const std::string& more = "", const std::string& page = "") {
        // SetPath takes either a folder or one of the words "next", "prev", "up" or "goto", and
        // the position it stores is what DirList lists. Page is used by "goto": 0 is the first
        // page and -1 is the last.
        tag("Type=\"SetPath\" Path=\"" + path + "\" Page=\"" + page + "\"");
        // Extra attributes come after the shared ones, so a test can add PageSize, UpOnEachPage,
        // Slideshow and similar options.
        return tag(std::string("Type=\"DirList\" ") + list_attributes + " " + more);
    }
    // The names shown, in order.
    static std::vector<std::string> names(const std::string& html) {
        std::vector<std::string> out;
        // The capture group is the text of each link. Prefixes written outside the anchor, such as
        // "[0 P]", are not part of it.
        std::regex link("<a [^>]*>([^<]*)</a>");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1]);
        return out;
    }
    static std::vector<std::string> keys() {
        // The result is copied under the lock, so the caller gets a consistent snapshot even while
        // other threads keep browsing.
        std::lock_guard lock(position_lock);
        return position.num_keys;
    }
    static browse_position state() {
        std::lock_guard lock(position_lock);
        return position;
    }

    // The temporary folder must be declared before the current-folder guard. Members are built in
    // order of declaration, so the guard can use the path, and they are torn down in reverse, so
    // the old current folder is restored before the temporary folder is removed.
    test::temp_folder dir;
    test::scoped_current_folder inside{dir.path()};
    std::string media;
};

TEST_F(FolderTags, PagesHoldParentThenFoldersThenFilesAndWrapAround) {
    // Beaucoup holds 5 folders and 19 files. With "../" added that makes 25 entries, so at 10 a
    // page there are three pages, 10, 10 and 5, and the last page is 2.
    std::string first = list(media + "Beaucoup/", "PageSize=\"10\"");
    std::vector<std::string> shown = names(first);
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[0], "../");
    EXPECT_EQ(shown[1], "dossier 00/");
    EXPECT_EQ(shown[5], "dossier 04/");
    EXPECT_EQ(shown[6], "fichier 05.avi");
    EXPECT_EQ(state().last_page, 2);

    struct step {
        const char* path;
        int page;
        size_t count;
        const char* first_name;
    };
    // "next" from page 2 wraps to page 0, and "prev" from page 0 wraps back to page 2. Each step
    // checks the page it lands on, how many names it shows and which name comes first.
    for (const step& s : {step{"next", 1, 10, "fichier 09.avi"}, step{"next", 2, 5, "fichier 19.avi"},
                          step{"next", 0, 10, "../"}, step{"prev", 2, 5, "fichier 19.avi"}}) {
        shown = names(list(s.path, "PageSize=\"10\""));
        EXPECT_EQ(state().current_page, s.page) << s.path;
        ASSERT_EQ(shown.size(), s.count) << s.path << " to page " << s.page;
        EXPECT_EQ(shown[0], s.first_name);
    }
}

TEST_F(FolderTags, UpOnEachPageInsertsParentLinkThatCountsAgainstThePage) {
    std::vector<size_t> sizes;
    // When a "../" link heads every page and counts toward the 10, each page holds 9 of the
    // folder's 24 entries. That gives pages of 9+1, 9+1 and 6+1, which is 10, 10 and 7.
    std::string html = list(media + "Beaucoup/", "PageSize=\"10\" UpOnEachPage=\"1\"");
    for (int page = 0; page < 3; ++page) {
        std::vector<std::string> shown = names(html);
        sizes.push_back(shown.size());
        EXPECT_EQ(shown[0], "../") << "page " << page;
        // Every page's up link leads to the parent, media, and not to the page that came before.
        EXPECT_NE(html.find("href=\"/list?path=" + url_encode(media) + "\""), std::string::npos);
        html = list("next", "PageSize=\"10\" UpOnEachPage=\"1\"");
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 7}));
}

TEST_F(FolderTags, NumberedLinksFillTheDigitKeysAndFirstIsFocused) {
    // A PageSize of 0 puts the whole folder on a single page.
    std::string html = list(media + "Musique/", "PageSize=\"0\"");
    // notes.txt is not media: left out. Folders first, then files by name.
    EXPECT_EQ(names(html), (std::vector<std::string>{"../", "chanson.mp3", "liste.m3u", "Été.mp3"}));
    // The parent link is index 0 and is the one focused. The remaining entries are numbered in the
    // order they are shown.
    EXPECT_NE(html.find("[0 P]<a focused href=\"/list?path=" + url_encode(media) + "\">../</a>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("[1 A]<a href=\"/play?" + url_encode(media + "Musique/chanson.mp3") + "\">"),
              std::string::npos);
    EXPECT_NE(html.find("[2 L]<a href=\"/play?"), std::string::npos);
    std::vector<std::string> expected = {"/list?path=" + url_encode(media),
                                         "/play?" + url_encode(media + "Musique/chanson.mp3"),
                                         "/play?" + url_encode(media + "Musique/liste.m3u"),
                                         "/play?" + url_encode(media + "Musique/Été.mp3")};
    // The digit keys hold the targets of the links in the order of their indexes, so digit 0 goes
    // up a level.
    EXPECT_EQ(keys(), expected);
    // Without NumIndexes nothing is numbered and no digit key is set.
    html = tag(std::string("Type=\"DirList\" FolderUrl=\"/list?path=\" FileUrl=\"/play?\" PageSize=\"0\" "
                           "ItemPrefix=\"[$Index]\""));
    // Without NumIndexes, $Index expands to nothing. This listing also replaces the previous
    // listing's digit keys with an empty list.
    EXPECT_NE(html.find("[]<a href="), std::string::npos);
    EXPECT_TRUE(keys().empty());
}

TEST_F(FolderTags, NamesDifferingByCaseAndAccentedNamesAreBothListedEscapedAndEncoded) {
    std::vector<std::string> shown = names(list(media + "Casse/", "PageSize=\"0\""));
    ASSERT_EQ(shown.size(), 3u);
    // The two names differ only in case, and the test does not fix which one comes first. It only
    // requires that both are listed.
    EXPECT_EQ((std::set<std::string>{shown[1], shown[2]}), (std::set<std::string>{"abc.avi", "ABC.avi"}));
    std::string html = list(media + "Films/Séries/", "PageSize=\"0\"");
    EXPECT_NE(html.find(">Saison 1/</a>"), std::string::npos);
    EXPECT_NE(html.find("/list?path=" + url_encode(media + "Films/Séries/Saison 1/")), std::string::npos);
    // The encoded link carries no raw multi-byte letter, so the accented folder name reaches the
    // href only in percent-encoded form.
    EXPECT_EQ(url_encode(media + "Films/Séries/Saison 1/").find("é"), std::string::npos);
}

TEST_F(FolderTags, ComingUpFromASubfolderShowsItsPageWithItFocused) {
    list(media + "Beaucoup/dossier 03/", "PageSize=\"3\"");
    // Page size 3 cuts Beaucoup into "../", 00, 01 | 02, 03, 04 | and so on. Coming up from
    // dossier 03 opens page 1 with that folder focused, and page 1 is not the first page.
    std::string html = list("up", "PageSize=\"3\"");
    EXPECT_EQ(state().requested_path, media + "Beaucoup/");
    EXPECT_EQ(state().current_page, 1);  // "../", 00, 01 | 02, 03, 04
    EXPECT_NE(html.find("<a focused href=\"/list?path=" + url_encode(media + "Beaucoup/dossier 03/") + "\">"),
              std::string::npos)
        << html;
    // Only the folder the browser came up from is focused, not the first entry of the page.
    EXPECT_EQ(html.find("<a focused href=\"/list?path=" + url_encode(media + "Beaucoup/dossier 02/")),
              std::string::npos);
}

TEST_F(FolderTags, SlideshowLinkNeedsTwoPicturesAndTopsEveryPage) {
    const std::string slideshow = "Slideshow=\"1\" SlideshowText=\"Diaporama\" SlideshowIcon=\"S\"";
    std::string html = list(media + "Photos/", "PageSize=\"2\" " + slideshow);
    std::string link = "[ S]<a href=\"/slideshow?" + url_encode(media + "Photos/") + "\">Diaporama</a>";
    // The slideshow link sits before every other link on each page, with an empty index in its
    // prefix. It also does not take one of the 2 places of the page.
    EXPECT_EQ(html.find(link), 0u) << html;
    html = list("next", "PageSize=\"2\" " + slideshow);
    EXPECT_EQ(html.find(link), 0u);
    // Files "0" lists folders only, so no picture is counted.
    html = list(media + "Photos/", "Files=\"0\" PageSize=\"0\" " + slideshow);
    EXPECT_EQ(html.find("slideshow"), std::string::npos);
    EXPECT_EQ(names(html), (std::vector<std::string>{"../"}));
    // One picture is not a slideshow.
    html = list(media + "Musique/", "PageSize=\"0\" " + slideshow);
    EXPECT_EQ(html.find("slideshow"), std::string::npos);
}

TEST_F(FolderTags, NavigationBlockAndPageCount) {
    std::string nav = "PageSize=\"10\" Navigation=\"1\" PrevButton=\"prev\" NextButton=\"next\" "
                      "PrevText=\"Précédente\" NextText=\"Suivante\" PrevIcon=\"$skin/p.gif\" NextIcon=\"n.gif\"";
    // An empty Page attribute is passed so that SetPath gets exactly what list.tpl would give it
    // for a plain folder.
    std::string html = list(media + "Beaucoup/", nav, "");
    EXPECT_NE(html.find("<link rel=\"prev\" href=\"/list?prev\"><link rel=\"next\" href=\"/list?next\">"),
              std::string::npos);
    // Pages are shown counting from 1. "$skin" in an icon path becomes "/" followed by the skin
    // folder. An icon given without it, such as n.gif, is written unchanged.
    EXPECT_NE(html.find("[&nbsp; ]&nbsp;<br>Page 1/3<a href=list?prev><img src=/" + get_skin_dir() +
                        "p.gif>&nbsp;Précédente</a> / <a href=list?next><img src=n.gif>&nbsp;Suivante</a>"),
              std::string::npos)
        << html;
    // PageCount reads the page and the page count that the last DirList left in the position.
    // PageTotal adds the separator and the number of pages.
    EXPECT_EQ(tag("Type=\"PageCount\" PagesPrefix=\"Page \" PageTotal=\"1\" PagesSeparator=\"/\" PagesSuffix=\".\""),
              "Page 1/3.");
    EXPECT_EQ(tag("Type=\"PageCount\" PagesPrefix=\"p\""), "p1");
    // goto: Page counts from 0, -1 (digit 0) is the last page.
    list("goto", nav, "1");
    EXPECT_EQ(state().current_page, 1);
    // Page -1 is the last page, which here is page 2 of pages 0, 1 and 2.
    list("goto", nav, "-1");
    EXPECT_EQ(state().current_page, 2);
    // One page: no navigation.
    html = list(media + "Musique/", nav);
    EXPECT_EQ(html.find("Page "), std::string::npos);
}

TEST_F(FolderTags, LocationShowsTheListedFolder) {
    list(media + "Films/", "PageSize=\"0\"");
    EXPECT_EQ(tag("Type=\"Location\""), media + "Films/");
}

// The template puts "$HTTP_path" in encoded; SetPath decodes it once, so a
// name holding '%', quotes, '<' or markers is the folder opened.
TEST_F(FolderTags, SpecialFolderNamesOpenFromTheEncodedPath) {
    // "100%25" tests that the path is decoded only once. If it were decoded twice, the folder
    // named "100%25" would turn into "100%" and the wrong folder, or none, would open.
    for (const char* name : {"100%25", "100%41+1 2", "a\"b", "it's", "<content Type=\"Location\">", "$HTTP_path"}) {
        SCOPED_TRACE(name);
        std::string folder = media + "Spécial/" + name + "/";
        dir.write("media/Spécial/" + std::string(name) + "/dedans.avi", "x");
        // The path is encoded the way the template inserts $HTTP_path, so a quote or '<' cannot
        // end the attribute value or start another tag.
        std::vector<std::string> shown = names(list(url_encode_set(folder, tag_value_unsafe_chars), "PageSize=\"0\""));
        EXPECT_EQ(shown, (std::vector<std::string>{"../", "dedans.avi"}));
        ASSERT_EQ(keys().size(), 2u);
        EXPECT_EQ(keys()[1], "/play?" + url_encode(folder + "dedans.avi"));
        // Location escapes the folder for HTML rather than copying it into the page as it is.
        EXPECT_EQ(tag("Type=\"Location\""), html_escape(folder));
    }
}

TEST_F(FolderTags, MissingFolderEmptyPathAndWrongTypeCase) {
    list(media + "Beaucoup/", "PageSize=\"10\"");
    // A missing folder renders nothing and leaves the position from the previous listing as it
    // was.
    EXPECT_EQ(list(media + "absent/", "PageSize=\"10\""), "");
    EXPECT_EQ(state().last_page, 2);  // the previous listing's count stays
    {
        std::lock_guard lock(position_lock);
        position = browse_position();
    }
    // Once the position has been reset, an empty path renders a message and a meta refresh that
    // leads to HomeUrl after two seconds.
    std::string html = list("", "HomeUrl=\"/skin/accueil.tpl\"");
    EXPECT_NE(html.find("Chemin invalide. Redirection vers la page d'accueil en cours."), std::string::npos);
    EXPECT_NE(html.find("<meta http-equiv=\"refresh\" content=\"2;url=/skin/accueil.tpl\">"), std::string::npos);
    // The Type value is matched with its exact case, so "dirlist" renders nothing. Attribute
    // names, as the next check shows, may use any case.
    EXPECT_EQ(tag("Type=\"dirlist\" PageSize=\"0\""), "");
    EXPECT_EQ(tag("type=\"Location\""), state().requested_path);  // attribute names ignore case
}

TEST_F(FolderTags, DriveRootStartsEveryPageWithTheHomeLink) {
    std::string html = list("/", "PageSize=\"4\"");
    std::vector<std::string> shown = names(html);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "../");
    // At a drive root the parent link leads to the home page and takes digit 0. It appears once on
    // each page.
    EXPECT_NE(html.find("[0 P]<a focused href=\"/skin/home.tpl\">../</a>"), std::string::npos) << html;
    EXPECT_EQ(keys()[0], "/skin/home.tpl");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "../"), 1);
    html = list("next", "PageSize=\"4\"");
    EXPECT_EQ(names(html)[0], "../");
    // Up from the root leaves for the home page at once.
    EXPECT_EQ(tag("Type=\"SetPath\" Path=\"up\""), "<meta http-equiv=\"refresh\" content=\"0;url=/skin/home.tpl\">\n");
}

TEST_F(FolderTags, PluginsGiveIconAndLinkOfTheFilesTheyHandle) {
    std::filesystem::create_directories(dir.path("plugins/disque"));
    // QS_ICON_PLUGIN names a built plugin file. It is copied under plugins/disque, where
    // load_plugins finds it.
    std::filesystem::copy_file(QS_ICON_PLUGIN, dir.path("plugins/disque/disque.so"));
    load_plugins(builtin_pages());
    dir.write("media/Disques/film.iso", "x");
    dir.make_dir("media/Disques/VIDEO_TS");
    const std::string disc = media + "Disques/";

    std::string html = list(disc, "PageSize=\"0\" AllowPlugins=\"1\"");
    std::string icon = "/" + get_skin_dir() + "disque.gif";
    // With AllowPlugins set, both the VIDEO_TS folder and the .iso file get the plugin's icon from
    // the skin folder and a link to the plugin's own page, instead of /list or /play.
    EXPECT_NE(html.find("[1 " + icon + "]<a href=\"/disque?" + url_encode(disc + "VIDEO_TS/") + "\">VIDEO_TS/</a>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("[2 " + icon + "]<a href=\"/disque?" + url_encode(disc + "film.iso") + "\">film.iso</a>"),
              std::string::npos);
    // Without AllowPlugins the file is still listed, as a plain file.
    html = list(disc, "PageSize=\"0\"");
    // Without AllowPlugins, the .iso line carries no "[n x]" prefix, while VIDEO_TS is numbered
    // and listed as an ordinary folder.
    EXPECT_NE(html.find("\n<a href=\"/play?" + url_encode(disc + "film.iso") + "\">film.iso</a>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("[1 D]<a href=\"/list?path=" + url_encode(disc + "VIDEO_TS/")), std::string::npos);
    // Unloading keeps this plugin out of the tests that follow, because the plugin table is shared
    // by the whole process.
    unload_plugins();
}

TEST(ShortenName, KeepsExtensionAndWholeCharacters) {
    struct sample {
        const char* name;
        int max;
        const char* shown;
    } samples[] = {
        {"MyHolidayVideo.avi", 10, "MyH....avi"},
        {"LongFolderName/", 10, "LongFol..."},
        {"court.avi", 10, "court.avi"},
        {"ÉtéÀlaPlage.mp3", 10, "Été....mp3"},
        {"abcdef.mpeg", 4, "....mpeg"},
        {"abcdef", 2, "..."},
    };
    // The limit counts characters, not bytes, and the extension is always kept whole. For example,
    // "MyHolidayVideo.avi" at 10 becomes "MyH" + "..." + ".avi", which is 3+3+4 characters.
    // "abcdef.mpeg" at 4 keeps ".mpeg" and goes over the limit. A folder loses its trailing slash
    // once it is cut, and a name with no extension becomes only "...".
    for (const sample& s : samples) EXPECT_EQ(shorten_name(s.name, s.max), s.shown) << s.name;
}

TEST_F(FolderTags, FavoritesTableRowsLinksAndDigitKeys) {
    // The first favourite is written in backslash form. It is shown as a normal folder link under
    // media, with the trailing separator removed.
    save_favorites({{"Films & séries", "\\" + media.substr(1) + "Films\\", "/i.gif"},
                    {"Chanson", media + "Musique/chanson.mp3", ""},
                    {"Marque-pages", "url:/bookmark?action=list&x=1", ""}});
    std::string html = tag("Type=\"Favorites\" FolderUrl=\"/list?path=\" FileUrl=\"/play?\" FavoritesColumns=\"2\" "
                           "NumIndexes=\"1\" IndexPrefix=\"(\" IndexSuffix=\") \"");
    std::string folder = media + "Films";
    // FavoritesColumns="2" closes a table row after every two cells. The '&' is escaped both in
    // the shown text and in the ready link's href.
    EXPECT_EQ(html,
              "<table><tr><td><img src=\"/i.gif\"><a focused href=\"/list?path=" + url_encode(folder) +
                  "\">(1) Films &amp; séries</a></td>\n"
                  "<td><a href=\"/play?" + url_encode(media + "Musique/chanson.mp3") +
                  "\">(2) Chanson</a></td>\n</tr>"
                  "<tr><td><a href=\"/bookmark?action=list&amp;x=1\">(3) Marque-pages</a></td>\n</tr></table>");
    // Digit 0 always leads home, and the favourites take digits 1 to 3 in the order they were
    // saved.
    EXPECT_EQ(keys(), (std::vector<std::string>{"/skin/home.tpl", "/list?path=" + url_encode(folder),
                                                "/play?" + url_encode(media + "Musique/chanson.mp3"),
                                                "/bookmark?action=list&x=1"}));

    save_favorites({});
    // With no favourites, EmptyEditLink gives a single focused link to /favedit. Without it the
    // table is empty.
    EXPECT_EQ(tag("Type=\"Favorites\" EmptyEditLink=\"Modifier\""),
              "<table><tr><td><a focused href=\"/favedit\">Modifier</a></td>\n</tr></table>");
    EXPECT_EQ(tag("Type=\"Favorites\""), "<table></table>");
}

// A ready link that would leave this server (or run a script) is neither
// shown nor given a digit key.
TEST_F(FolderTags, FavoriteReadyLinksOffThisServerAreLeftOut) {
    save_favorites({{"Ailleurs", "url://evil.example/", ""},
                    {"Script", "url:javascript:alert(1)", ""},
                    {"Oblique", "url:/\\evil.example", ""},
                    {"Tab", "url:/\t/evil.example", ""},
                    {"Vide", "url:", ""},
                    {"Extras", "url:/extras", ""}});
    // Of all the ready links, only the one that starts with a single '/' followed by a path
    // character is shown. It becomes index 1 and is the one focused.
    EXPECT_EQ(tag("Type=\"Favorites\" NumIndexes=\"1\""),
              "<table><tr><td><a focused href=\"/extras\">1Extras</a></td>\n</tr></table>");
    EXPECT_EQ(keys(), (std::vector<std::string>{"/skin/home.tpl", "/extras"}));
}

// A favourite made from a power page of the tray's picker gets a token of
// its own for its link, for that action only; its digit key, which anyone
// may send later, gets none.
TEST_F(FolderTags, FavoriteOfAPowerPageGetsAOneTimeTokenItsDigitKeyNone) {
    save_favorites({{"Veille", "url:/shutdown?hibernate&token=$token", ""}});
    std::string html = tag("Type=\"Favorites\" NumIndexes=\"1\"");
    std::smatch found;
    // $token is replaced by a fresh token of 32 hex characters, and it appears in the escaped
    // href.
    ASSERT_TRUE(std::regex_search(html, found, std::regex("href=\"/shutdown\\?hibernate&amp;token=([0-9a-f]{32})\"")))
        << html;
    // The digit key keeps the link with no token, so the key cannot carry out the power action.
    EXPECT_EQ(keys().back(), "/shutdown?hibernate");
    // The token in the page is accepted for exactly this action, and take_page_token uses it up.
    EXPECT_TRUE(take_page_token(found[1], "/shutdown?hibernate"));
}

TEST_F(FolderTags, ListRequestsChooseTheirPage) {
    // The second argument is the page the request came from. With no listing yet, an empty path or
    // "up" leads to the home page, and unknown arguments give no target.
    EXPECT_EQ(list_request_target("/list", ""), "/skin/home.tpl");
    EXPECT_EQ(list_request_target("/list?path=", ""), "/skin/home.tpl");
    EXPECT_EQ(list_request_target("/list?path=/a&b", ""), "/skin/list.tpl?path=/a&b");
    EXPECT_EQ(list_request_target("/list?action=up", ""), "/skin/home.tpl");
    EXPECT_EQ(list_request_target("/list?bogus=1", ""), "");

    // After this listing, the parent link and three files hold digits 0 to 3, and "up", "prev" and
    // "next" are passed through to list.tpl.
    list(media + "Musique/", "PageSize=\"0\"");  // numbers 0..3
    EXPECT_EQ(list_request_target("/list", ""), "/skin/list.tpl?path=");
    EXPECT_EQ(list_request_target("/list?action=up", ""), "/skin/list.tpl?path=up");
    EXPECT_EQ(list_request_target("/list?prev", ""), "/skin/list.tpl?path=prev");
    EXPECT_EQ(list_request_target("/list?next", ""), "/skin/list.tpl?path=next");
    // An empty value pages like the bare word, not into a folder named "prev=".
    EXPECT_EQ(list_request_target("/list?prev=", ""), "/skin/list.tpl?path=prev");
    EXPECT_EQ(list_request_target("/list?next=", ""), "/skin/list.tpl?path=next");
    // A digit beyond the last numbered link, or a value that is not a digit, gives no target.
    EXPECT_EQ(list_request_target("/list?numkey=4", ""), "");
    EXPECT_EQ(list_request_target("/list?numkey=x", ""), "");
    EXPECT_EQ(list_request_target("/list?numkey=2", "/skin/list.tpl"),
              "/play?" + url_encode(media + "Musique/liste.m3u"));
    // Served once: the list is empty now, so from a list page digits turn pages.
    EXPECT_EQ(list_request_target("/list?numkey=2", "/other"), "");
    // Sent from a list page, digit n turns to page n-1, so 1 opens page 0. Digit 0 becomes page
    // -1, which is the last page.
    EXPECT_EQ(list_request_target("/list?numkey=1", "/skin/list.tpl?path=x"), "/skin/list.tpl?path=goto&page=0");
    EXPECT_EQ(list_request_target("/list?numkey=0", "/list?next"), "/skin/list.tpl?path=goto&page=-1");
}

// The home page's browse link works on a fresh install: "~" lists the home
// folder of the server's user (or "/"), never the home page again.
TEST_F(FolderTags, HomeFolderLinkOpensARealFolder) {
    const char* saved = std::getenv("HOME");
    std::string previous = saved ? saved : "";
    // HOME is set to a folder that exists. "%7E" is decoded to "~" before it is looked up.
    setenv("HOME", (media + "Films/").c_str(), 1);
    EXPECT_EQ(list_request_target("/list?path=~", ""), "/skin/list.tpl?path=" + url_encode(media + "Films/"));
    EXPECT_EQ(list_request_target("/list?path=%7E", ""), "/skin/list.tpl?path=" + url_encode(media + "Films/"));
    setenv("HOME", (media + "absent").c_str(), 1);
    // When HOME names no folder, "~" falls back to the root.
    EXPECT_EQ(list_request_target("/list?path=~", ""), "/skin/list.tpl?path=" + url_encode("/"));
    // The saved value is put back, or HOME is removed if it was not set before. The EXPECT checks
    // do not stop the test, so this line runs even after a failure.
    if (saved) setenv("HOME", previous.c_str(), 1);
    else unsetenv("HOME");
}

// Many boxes browsing at once: each tag is one step under the lock, so the
// numbered links always belong to the folder listed last.
TEST_F(FolderTags, ConcurrentBrowsingKeepsOnePositionConsistent) {
    std::vector<std::string> folders = {media + "Musique/", media + "Beaucoup/", media + "Photos/", media + "Films/"};
    std::vector<std::thread> boxes;
    // There are 6 threads making 40 rounds each. Every round lists a folder, serves digit 1 from
    // it and renders Location, so listings, key lookups and renders interleave.
    for (int b = 0; b < 6; ++b)
        boxes.emplace_back([&, b] {
            for (int i = 0; i < 40; ++i) {
                list(folders[(b + i) % folders.size()], "PageSize=\"0\"");
                list_request_target("/list?numkey=1", "");
                folder_tag_renderer("<content Type=\"Location\">").render_folder_tag();
            }
        });
    for (auto& t : boxes) t.join();
    // This last DirList lists the folder set by whichever SetPath ran last. Every key except digit
    // 0, which is the up link, must lie under that folder.
    tag(std::string("Type=\"DirList\" ") + list_attributes + " PageSize=\"0\"");
    browse_position now = state();
    ASSERT_FALSE(now.num_keys.empty());
    for (const std::string& key : now.num_keys)
        if (key != now.num_keys[0]) { EXPECT_NE(key.find(url_encode(now.current_path)), std::string::npos) << key; }
}

// A folder that is slow to read (here its plug-in check stalls on the plug-in
// table another thread holds) must not hold the browsing position: other
// boxes' /list and /play go on meanwhile.
TEST_F(FolderTags, SlowFolderReadDoesNotHoldOtherBoxesBehindThePosition) {
    // SetPath runs before the lock is taken, so only the DirList in the thread reaches the plugin
    // check.
    tag("Type=\"SetPath\" Path=\"" + media + "Musique/\"");
    // Holding the plugin table exclusively makes the plugin check for notes.txt block until the
    // table is unlocked.
    std::unique_lock table(the_plugin_host.table_lock);
    std::string listed;
    std::atomic<pid_t> slow_thread{0};
    std::thread slow_box([&] {
        slow_thread = ::gettid();
        listed = tag(std::string("Type=\"DirList\" ") + list_attributes);
    });
    // It reaches notes.txt's check, and waits there for the table.
    ASSERT_TRUE(test::eventually([&] {
        // Only after the thread is seen sleeping on the table lock is it known to be inside the
        // slow folder read. That is when the other request is sent.
        return slow_thread != 0 && waits_on(slow_thread, &the_plugin_host.table_lock, sizeof the_plugin_host.table_lock);
    })) << "the folder read never waited for the plug-in table";
    auto other_box = std::async(std::launch::async, [] { return list_request_target("/list?action=next", ""); });
    bool answered = other_box.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The table is unlocked before the join. Otherwise the slow thread could never finish and the
    // join would wait forever.
    table.unlock();
    slow_box.join();
    EXPECT_TRUE(answered) << "a /list waited for another box's folder read";
    // Once unblocked, the slow listing still finishes with the same names that the NumberedLinks
    // test expects for Musique.
    EXPECT_EQ(names(listed), (std::vector<std::string>{"../", "chanson.mp3", "liste.m3u", "Été.mp3"}));
}

}  // namespace
}  // namespace qs::folderview
