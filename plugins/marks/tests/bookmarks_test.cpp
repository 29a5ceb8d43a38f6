// The bookmarks file and the Bookmarks tag, run in this process with a fake
// VLC answering our status page; the page tests run /bookmark through the
// server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "bookmarks_file.h"
#include "bookmarks_tag.h"
#include "support/current_folder.h"
#include "support/fake_http_server.h"
#include "support/temp_folder.h"
#include "util/settings.h"
#include "util/url.h"

namespace qs::marks {
namespace {

// Each test works in a fresh temporary folder made current, so the bookmarks file and the settings
// file, named relatively, are written there; a fake VLC answers the status page.
class Bookmarks : public ::testing::Test {
protected:
    void SetUp() override {
        // The VLC status reader is pointed at the fake server through the environment and given a
        // password in the settings.
        setenv("QS_VLC_HTTP_PORT", std::to_string(vlc.port()).c_str(), 1);
        write_setting(settings_file, "VLC", "HttpPassword", "secret");
        // By default every request to the fake is dropped, so VLC seems silent until playing
        // installs a status page.
        vlc.set_fallback(test::fake_response::dropped());
    }
    void playing(const std::string& uri) {
        vlc.on("/status.html", test::fake_response(200, "<status>\n<media>m</media>\n<uri>" + uri +
                                                            "</uri>\n<length>100</length>\n<time>5</time>\n</status>\n"));
    }
    static std::string tag(const std::string& attributes) {
        // Fixed markers show each part in the expected strings: [H] and [F] around the list,
        // parentheses around a bookmark, braces around each item, and Aucun when nothing is shown.
        return render_bookmarks_tag("<content Type=\"Bookmarks\" Header=\"[H]\" Footer=\"[F]\" "
                                    "BookmarkPrefix=\"(\" BookmarkSuffix=\")\" ItemPrefix=\"{\" ItemSuffix=\"}\" "
                                    "NoBookmarkText=\"Aucun\" " + attributes + ">");
    }

    test::temp_folder dir;
    // Members are built in declaration order, so dir exists before inside uses its path.
    test::scoped_current_folder inside{dir.path()};
    test::fake_http_server vlc;
};

// Ids drawn on many client threads at once keep the alphabet and the length,
// and never repeat.
TEST_F(Bookmarks, IdsFromEveryThreadKeepTheirAlphabetAndLength) {
    // Four threads draw 500 ids each; the 2000 distinct ids counted at the end show none repeated.
    std::vector<std::vector<std::string>> drawn(4);
    std::vector<std::thread> threads;
    for (auto& ids : drawn)
        threads.emplace_back([&ids] {
            for (int i = 0; i < 500; ++i) ids.push_back(make_bookmark_id());
        });
    for (auto& t : threads) t.join();
    std::set<std::string> all;
    std::set<char> used;
    for (const auto& ids : drawn)
        for (const std::string& id : ids) {
            all.insert(id);
            ASSERT_EQ(id.size(), 10u) << id;
            for (char c : id) {
                // Lowercase b to z is 25 characters and J to T is 11, which makes the 36 the last
                // check expects.
                ASSERT_TRUE((c >= 'b' && c <= 'z') || (c >= 'J' && c <= 'T')) << id;
                used.insert(c);
            }
        }
    EXPECT_EQ(all.size(), 2000u);
    EXPECT_EQ(used.size(), 36u) << "every character of the alphabet is drawn";
}

TEST_F(Bookmarks, TheSameMomentTwiceMakesTwoBookmarksAndDeleteRemovesOne) {
    std::string first = add_bookmark("/films/a.avi", "754");
    std::string second = add_bookmark("/films/a.avi", "754");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    // Each bookmark is an element named by its id, indented by four spaces, in the order added.
    EXPECT_EQ(test::temp_folder::read(dir.path(bookmarks_file)),
              "<Quillstream>\n    <" + first + ">\n        <File>/films/a.avi</File>\n        <Time>754</Time>\n    </" +
                  first + ">\n    <" + second + ">\n        <File>/films/a.avi</File>\n        <Time>754</Time>\n    </" +
                  second + ">\n</Quillstream>\n");

    delete_bookmark(first);
    auto left = read_bookmarks();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, second);
    // An unknown id saves the file as it was; a file that does not load is not written.
    std::string before = test::temp_folder::read(dir.path(bookmarks_file));
    delete_bookmark("bcdefghijk");
    EXPECT_EQ(test::temp_folder::read(dir.path(bookmarks_file)), before);
    dir.write(bookmarks_file, "<Quillstream><" + second + ">");
    delete_bookmark(second);
    EXPECT_EQ(test::temp_folder::read(dir.path(bookmarks_file)), "<Quillstream><" + second + ">");
}

// File names may hold any byte: a name that is not UTF-8 comes back as it
// was written, whatever is added or deleted beside it.
TEST_F(Bookmarks, FileNamesThatAreNotUtf8AreKeptByteForByte) {
    // These bytes do not form valid UTF-8 sequences.
    const std::string names[] = {"/films/caf\xE9", "/films/\xE9t\xE9 \x80.avi"};
    for (const std::string& name : names) ASSERT_FALSE(add_bookmark(name, "1").empty());
    std::string other = add_bookmark("/films/b.avi", "2");
    // Adding and deleting another bookmark rewrites the file, which the two names must survive.
    delete_bookmark(other);
    auto kept = read_bookmarks();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].file, names[0]);
    EXPECT_EQ(kept[1].file, names[1]);
}

TEST_F(Bookmarks, TagShowsEachCompleteBookmarkWithItsLinks) {
    // With no bookmarks file, only NoBookmarkText comes out, without Header or Footer.
    EXPECT_EQ(tag("PlayText=\"Lire\""), "Aucun") << "no file";
    // bJ holds an entity-encoded name and 3725 seconds; cK lacks a Time and is skipped; dL carries
    // an extra Note element that changes nothing.
    dir.write(bookmarks_file,
              "<Quillstream>"
              "<bJ><File>/films/Un &lt;b&gt; \"x\" &amp; 100%.avi</File><Time>3725</Time></bJ>"
              "<cK><File>/films/autre.avi</File></cK>"
              "<dL><File>/films/autre.avi</File><Time>12</Time><Note>ignorée</Note></dL>"
              "</Quillstream>");
    std::string hostile = "/films/Un <b> \"x\" & 100%.avi";
    // The name comes back decoded from the XML, then is HTML-escaped for the item and URL-encoded
    // for the play link; 3725 seconds show as 1:02:05.
    EXPECT_EQ(tag("PlayText=\"Lire\" DeleteText=\"Suppr\" DeleteBackUrl=\"/bookmark%3Faction%3Dlist\""),
              "[H]({Un &lt;b&gt; &quot;x&quot; &amp; 100%.avi}{1:02:05}"
              "{<a href=/tools/play_media_file?file=" + url_encode(hostile) + "&time=3725>Lire</a>}"
              "{<a href=/bookmark?action=delete&id=bJ&backurl=/bookmark%3Faction%3Dlist>Suppr</a>})"
              "({autre.avi}{0:00:12}{<a href=/tools/play_media_file?file=/films/autre.avi&time=12>Lire</a>}"
              "{<a href=/bookmark?action=delete&id=dL&backurl=/bookmark%3Faction%3Dlist>Suppr</a>})[F]");
    // Without PlayText or DeleteText only the name and time items remain.
    EXPECT_EQ(tag(""), "[H]({Un &lt;b&gt; &quot;x&quot; &amp; 100%.avi}{1:02:05})({autre.avi}{0:00:12})[F]");
    EXPECT_EQ(render_bookmarks_tag("<content Type=\"bookmarks\">"), "") << "the type is compared exactly";
}

TEST_F(Bookmarks, ForCurrentMediaShowsThatMediasBookmarksWithSeekLinks) {
    dir.write(bookmarks_file,
              "<Quillstream><bJ><File>/films/a.avi</File><Time>30</Time></bJ>"
              "<cK><File>/films/b.avi</File><Time>40</Time></cK></Quillstream>");
    const std::string current = "ForCurrentMedia=\"1\" PlayText=\"Aller\"";
    playing("/films/b.avi");
    // With b.avi playing only its bookmark shows, without a name item, and its link seeks to its
    // 40 seconds.
    EXPECT_EQ(tag(current), "[H]({0:00:40}{<a href=/seek?position=1&second=40>Aller</a>})[F]");
    // Nothing plays (VLC silent): every bookmark, each with its seek link.
    vlc.on("/status.html", test::fake_response::dropped());
    EXPECT_EQ(tag(current), "[H]({0:00:30}{<a href=/seek?position=1&second=30>Aller</a>})"
                            "({0:00:40}{<a href=/seek?position=1&second=40>Aller</a>})[F]");
    // Another media plays: none shown, and neither Header nor Footer.
    playing("/films/c.avi");
    // The playing media has no bookmark, so NoBookmarkText replaces the whole list.
    EXPECT_EQ(tag(current), "Aucun");
}

}  // namespace
}  // namespace qs::marks
