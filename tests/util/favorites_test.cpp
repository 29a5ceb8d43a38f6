/*
 * Tests reading, writing and editing of the favourites XML file, each test working on a file in a
 * fresh temporary folder. Two readers are checked: load_favorites gives the entries the pages use
 * (a path is required, and the title falls back to the path), and load_favorites_as_written keeps
 * every Favorite element for the editor. Writes go through save_favorites and change_favorites,
 * which return false and leave the file as it was when an entry cannot be stored;
 * can_store_favorite gives the same answer beforehand. Saves are also checked for their exact
 * format, for byte-exact round trips and for replacing the whole file while readers run.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/strict_xml.h"
#include "support/temp_folder.h"
#include "util/favorites.h"

namespace qs {
namespace {

class FavoritesFile : public ::testing::Test {
protected:
    // Starts from an empty list on every call, so a test never sees entries from an earlier load.
    favorite_list load() const {
        favorite_list list;
        load_favorites(list, file);
        return list;
    }
    test::temp_folder dir;
    // Declared after dir, so dir exists when this path is built; the file itself only appears
    // after a write or a save.
    std::string file = dir.path("Favorites.xml");
};

TEST_F(FavoritesFile, EntriesWithoutPathAreDroppedAndMissingTitleTakesPath) {
    dir.write("Favorites.xml",
              "<Quillstream><Favorites>"
              "<Favorite Title=\"Films\" Path=\"/media/Films/\" Image=\"/img/f.gif\"/>"
              "<Favorite Title=\"Sans chemin\"/>"
              "<Favorite Title=\"Vide\" Path=\"\"/>"
              "<Favorite Path=\"url:/bookmark?action=list\"/>"
              "<Other Path=\"/x\"/>text<!-- comment -->"
              "</Favorites></Quillstream>");
    favorite_list list = load();
    // Of the four Favorite elements only two survive: those with no Path and with an empty Path
    // are dropped, and the Other element, the text and the comment are skipped.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, "Films");
    EXPECT_EQ(list[0].path, "/media/Films/");
    EXPECT_EQ(list[0].image, "/img/f.gif");
    // This entry has no Title, so its Path stands in as the title; a missing Image reads as empty.
    EXPECT_EQ(list[1].title, "url:/bookmark?action=list");
    EXPECT_EQ(list[1].image, "");
}

// The editor must not lose what the pages leave out when it writes the file back.
TEST_F(FavoritesFile, AsWrittenKeepsEntriesWithoutPathAndReadsMissingAttributesAsEmpty) {
    dir.write("Favorites.xml",
              "<Quillstream><Favorites>"
              "<Favorite Title=\"Films\" Path=\"/media/Films/\" Image=\"/img/f.gif\"/>"
              "<Favorite Title=\"Sans chemin\"/>"
              "<Favorite Path=\"url:/favedit\"/>"
              "<Other Path=\"/x\"/>"
              "</Favorites></Quillstream>");
    favorite_list list;
    load_favorites_as_written(list, file);
    // All three Favorite elements stay, the pathless one included; only the Other element is left
    // out.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].image, "/img/f.gif");
    EXPECT_EQ(list[1].title, "Sans chemin");
    EXPECT_EQ(list[1].path, "");
    EXPECT_EQ(list[2].title, "");
    EXPECT_EQ(list[2].path, "url:/favedit");
}

TEST_F(FavoritesFile, SaveIntoAMissingFolderReportsFailure) {
    // A save makes no folders: a missing one gives false, while the same list saves into the
    // existing folder.
    EXPECT_FALSE(save_favorites({{"A", "/a", ""}}, dir.path("missing/Favorites.xml")));
    EXPECT_TRUE(save_favorites({{"A", "/a", ""}}, file));
}

TEST_F(FavoritesFile, SectionsReadAsOneListAndSaveWritesOneSection) {
    dir.write("Favorites.xml",
              "<Quillstream><Favorites><Favorite Title=\"A\" Path=\"/a\"/></Favorites>"
              "<Favorites><Favorite Title=\"B\" Path=\"/b\"/></Favorites></Quillstream>");
    favorite_list list = load();
    ASSERT_EQ(list.size(), 2u);
    // Both sections join into one list, in file order.
    EXPECT_EQ(list[1].title, "B");
    save_favorites(list, file);
    // The rewrite holds a single Favorites section, indented four spaces per level, and writes
    // Image even when it is empty.
    EXPECT_EQ(test::temp_folder::read(file),
              "<Quillstream>\n    <Favorites>\n"
              "        <Favorite Title=\"A\" Path=\"/a\" Image=\"\" />\n"
              "        <Favorite Title=\"B\" Path=\"/b\" Image=\"\" />\n"
              "    </Favorites>\n</Quillstream>\n");
}

TEST_F(FavoritesFile, SpecialCharactersAndUtf8ReadBackUnchanged) {
    // Each field mixes characters XML must escape with UTF-8 accents, so the save has to escape
    // them and the load has to undo that exactly.
    favorite_list list = {{"Tom & Jerry <\"1\"> 'é' à", "/médias/a&b/", "/i?a=1&b=\"2\""}};
    save_favorites(list, file);
    favorite_list back = load();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].title, list[0].title);
    EXPECT_EQ(back[0].path, list[0].path);
    EXPECT_EQ(back[0].image, list[0].image);
}

// A favourite keeps its path byte for byte, as the folder it names has it
// (an 8-bit code page's name included), and so its title and picture: what
// is stored reads back exactly, and a strict parser reads the UTF-8 ones as
// well. A NUL cut a path short, and other control characters make a file
// no XML parser reads: refused, and the file left as it was.
TEST_F(FavoritesFile, WhatIsStoredIsExactlyWhatWasGivenOrItIsRefused) {
    // Entries marked kept read back exactly through this library but are not valid UTF-8, so the
    // strict-parser check applies only to kept_as_xml.
    enum stored { refused, kept, kept_as_xml };
    struct row {
        const char* name;
        std::string text;
        stored how;
    };
    const row rows[] = {
        {"tab, line feed and carriage return", "a\tb\nc\rd\r\n", kept_as_xml},
        {"markup", "Tom & \"Jerry\" <b> 'x' &#x41; &amp;", kept_as_xml},
        {"UTF-8 of two, three and four bytes", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E \xC2\x85", kept_as_xml},
        {"a name in an 8-bit code page", "/m\xE9" "dias/caf\xE9 \x80", kept},
        {"an overlong form", "\xC0\xAF", kept},
        {"a sequence cut short", "a\xE2\x82", kept},
        {"a NUL", std::string("/media/a\0b/", 11), refused},
        {"another control character", "a\x01" "b", refused},
        {"escape", "a\x1B[31m", refused},
    };
    const favorite_entry earlier{"Avant", "/avant/", ""};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        for (const char* field : {"Title", "Path", "Image"}) {
            SCOPED_TRACE(field);
            // Each pass starts from a file holding only earlier, which a refused entry must leave
            // byte for byte; an accepted entry is saved alone, then change_favorites appends a
            // second copy, so both readers find two entries.
            ASSERT_TRUE(save_favorites({earlier}, file));
            const std::string before = test::temp_folder::read(file);
            favorite_entry entry{"t", "/p", "/i.gif"};
            // The attribute name's first letter picks the member: T for title, P for path,
            // anything else for image.
            std::string& value = field[0] == 'T' ? entry.title : field[0] == 'P' ? entry.path : entry.image;
            value = r.text;
            // The check, a whole save and an edit must agree, accepting or refusing the same
            // entry.
            EXPECT_EQ(can_store_favorite(entry), r.how != refused);
            EXPECT_EQ(save_favorites({entry}, file), r.how != refused);
            EXPECT_EQ(change_favorites([&](favorite_list& list) { list.push_back(entry); }, file), r.how != refused);
            if (r.how == refused) {
                EXPECT_EQ(test::temp_folder::read(file), before);
                continue;
            }
            favorite_list back;
            load_favorites_as_written(back, file);
            ASSERT_EQ(back.size(), 2u);
            EXPECT_EQ(back[0], entry);
            // Cleared so the second reader's result is judged on its own.
            back.clear();
            load_favorites(back, file);
            ASSERT_EQ(back.size(), 2u);
            EXPECT_EQ(back[1], entry);
            if (r.how == kept_as_xml) {
                // Favorite[1] is the first entry, since XPath counts from one.
                EXPECT_EQ(test::strict_xml_value(file, std::string("/Quillstream/Favorites/Favorite[1]/@") + field),
                          r.text);
            }
        }
    }
}

// A file written on Windows, or by hand in an 8-bit code page, keeps its
// bytes: its paths still name the folders they named.
TEST_F(FavoritesFile, AFileInAnEightBitCodePageKeepsItsBytes) {
    const std::string text = "<Quillstream><Favorites><Favorite Title=\"Caf\xE9\" Path=\"/m/caf\xE9\" Image=\"\"/>"
                             "<Favorite Title=\"\xC3\x89t\xC3\xA9\" Path=\"/m/\xC3\xA9t\xC3\xA9\"/></Favorites></Quillstream>";
    // One entry holds bytes of an 8-bit code page and the other UTF-8, so the file mixes encodings
    // and must be kept byte for byte.
    dir.write("Favorites.xml", text);
    const favorite_list expected = {{"Caf\xE9", "/m/caf\xE9", ""}, {"\xC3\x89t\xC3\xA9", "/m/\xC3\xA9t\xC3\xA9", ""}};
    EXPECT_EQ(load(), expected);
    // An edit that changes nothing still goes through change_favorites, and the file must read
    // back the same afterwards.
    ASSERT_TRUE(change_favorites([](favorite_list&) {}, file));
    EXPECT_EQ(load(), expected);
}

TEST_F(FavoritesFile, MissingBrokenOrForeignFilesReadAsEmpty) {
    // A file that does not exist yet, one cut off inside a tag, and one whose root is not
    // Quillstream all read as no favourites.
    EXPECT_TRUE(load().empty());
    dir.write("Favorites.xml", "<Quillstream><Favorites><Favorite Path=");
    EXPECT_TRUE(load().empty());
    dir.write("Favorites.xml", "<Other><Favorites><Favorite Path=\"/a\"/></Favorites></Other>");
    EXPECT_TRUE(load().empty());
    // The next save replaces a foreign file with one of the usual form.
    save_favorites({{"A", "/a", ""}}, file);
    EXPECT_EQ(load().size(), 1u);
}

TEST_F(FavoritesFile, EmptyListWritesEmptySection) {
    save_favorites({}, file);
    // An empty list still writes the root and a self-closing Favorites section.
    EXPECT_EQ(test::temp_folder::read(file), "<Quillstream>\n    <Favorites />\n</Quillstream>\n");
    EXPECT_TRUE(load().empty());
}

// Readers running while writers replace the file never see half a file: each
// read gives one of the written lists whole.
TEST_F(FavoritesFile, ConcurrentSavesNeverShowHalfAFile) {
    favorite_list small = {{"A", "/a", ""}};
    favorite_list big;
    // With 300 entries the file is long enough for a torn read to be likely; a partly written file
    // would load with some other count (zero when it does not parse), which the reader counts as
    // bad.
    for (int i = 0; i < 300; ++i) big.push_back({"Titre " + std::to_string(i), "/p/" + std::to_string(i), ""});
    save_favorites(small, file);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 40; ++i) save_favorites(w == 0 ? small : big, file);
        });
    int bad = 0;
    std::thread reader([&] {
        while (!stop) {
            size_t n = load().size();
            if (n != 1 && n != 300) ++bad;
        }
    });
    for (auto& t : writers) t.join();
    // Set only after both writers finish, so the reader keeps loading through every save.
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace qs
