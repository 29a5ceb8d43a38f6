// The Playlist tag with a fake VLC answering our position and playlist pages,
// and a fake CD database naming the discs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "disc_toc.h"
#include "platform/disc_address.h"
#include "playlist_tag.h"
#include "plugin_api.h"
#include "support/cd_database.h"
#include "support/cd_image.h"
#include "support/current_folder.h"
#include "support/fake_http_server.h"
#include "support/loaded_library.h"
#include "support/temp_folder.h"
#include "util/settings.h"

namespace qs::queueview {
namespace {

using test::fake_response;

// Builds one item of VLC's playlist page as the tag reads it: id, name and address, closed by a
// line feed. An item lacking the line feed is not read, as the nameless-items test shows.
std::string item_line(const std::string& id, const std::string& media, const std::string& uri) {
    return "<id>" + id + "</id><media>" + media + "</media><uri>" + uri + "</uri>\n";
}

// Each test gets a fresh folder made current, a fake VLC and a fake CD database, with a VLC
// password in the settings and no album known.
class PlaylistTag : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake VLC's port is given through QS_VLC_HTTP_PORT; TearDown removes it so that no
        // later test reaches a server that is gone.
        setenv("QS_VLC_HTTP_PORT", std::to_string(vlc.port()).c_str(), 1);
        write_setting(settings_file, "VLC", "HttpPassword", "secret");
        // No album by default: a disc stays unknown until known_disc serves it.
        test::serve_cd_albums(cddb, {});
    }
    void TearDown() override { unsetenv("QS_VLC_HTTP_PORT"); }

    // current is the id of the playing item, matched against the items' ids rather than their
    // place, so vlc_holds("5", ...) focuses the item whose id is 5; first and last stay fixed.
    void vlc_holds(const std::string& current, const std::string& items) {
        vlc.on("/position.html", fake_response(200, "<position>\n<first>1</first>\n<current>" + current +
                                                        "</current>\n<last>9</last>\n</position>\n"));
        vlc.on("/playlist.html", fake_response(200, items));
    }

    // A three-track disc the CD database knows by that title.
    std::string known_disc(const std::string& disc_title, const std::vector<std::string>& tracks) {
        // Three tracks starting at 0:02, 0:22 and 0:42 and ending at 1:02; the folder name holds
        // markup characters.
        std::string drive = test::make_cd_image(dir, "Mes CD <1>/disc", {{"0:02:00"}, {"0:22:00"}, {"0:42:00"}},
                                                "1:02:00");
        disc_id id = 0;
        // The disc id comes from the image's table of contents, so the fake database answers for
        // this very disc. EXPECT is used rather than ASSERT because the helper returns a value.
        EXPECT_TRUE(get_disc_id(id, drive));
        // Replaces SetUp's empty album set with this one disc.
        test::serve_cd_albums(cddb, {{id, disc_title, tracks}});
        return drive;
    }

    // Declared before inside: members are built in declaration order, and inside needs the
    // folder's path.
    test::temp_folder dir;
    test::scoped_current_folder inside{dir.path()};
    test::fake_http_server vlc;
    test::fake_http_server cddb;
};

TEST_F(PlaylistTag, ItemsAreNumberedLinksWithThePlayingOneFocused) {
    vlc_holds("5", item_line("4", "Un <b>\"x\"</b> & co", "/m/un.mp3") + item_line("5", "Deux", "/m/deux.mp3") +
                       item_line("6", "Trois", "/m/trois.mp3"));
    const std::string link = "<a href=\"/tools/play_item?item=";
    // Numbers and tvid count the shown items from 1, whatever VLC's ids are. Names come out
    // HTML-escaped, and the item whose id equals current (5) is marked focused.
    EXPECT_EQ(render_playlist_tag("<content Type=\"Playlist\" BackUrl=\"/skin/playlist.tpl\">"),
              "<p>Playlist<br>&nbsp;</p>"
              "&nbsp;&nbsp;1. " + link + "4&backurl=/skin/playlist.tpl\" tvid=1>"
              "Un &lt;b&gt;&quot;x&quot;&lt;/b&gt; &amp; co</a><br>\n"
              "&nbsp;&nbsp;2. " + link + "5&backurl=/skin/playlist.tpl\" tvid=2 focused>Deux</a><br>\n"
              "&nbsp;&nbsp;3. " + link + "6&backurl=/skin/playlist.tpl\" tvid=3>Trois</a><br>\n");
    // The page returned to defaults to the playlist page; another is encoded.
    EXPECT_NE(render_playlist_tag("<content type=Playlist>").find("4&backurl=/skin/playlist.tpl\""),
              std::string::npos);
    // The space, question mark and ampersand of BackUrl are percent-encoded, while the equals
    // signs are kept.
    EXPECT_NE(render_playlist_tag("<content Type=Playlist BackUrl=\"/skin/a b.tpl?x=1&y=2\">")
                  .find("4&backurl=/skin/a%20b.tpl%3Fx=1%26y=2\""),
              std::string::npos);
}

TEST_F(PlaylistTag, OnlyItemsWithANameCountAndOnlyNineAnswerANumberKey) {
    // Item 1 has no name and is skipped, so item 2 is shown as 1.
    std::string items = item_line("1", "", "/m/sans nom.mp3");
    // Items 2 to 12 give eleven named items.
    for (int i = 2; i <= 12; ++i) items += item_line(std::to_string(i), "Piste " + std::to_string(i), "/m/x.mp3");
    // The closing item has no line feed and must not appear.
    vlc_holds("12", items + "<id>99</id><media>Coupée</media><uri>/m/y.mp3</uri>");
    std::string html = render_playlist_tag("<content Type=\"Playlist\">");
    EXPECT_NE(html.find("&nbsp;&nbsp;1. <a href=\"/tools/play_item?item=2&"), std::string::npos) << html;
    // Item 10 is the ninth shown, the last one with a tvid.
    EXPECT_NE(html.find("item=10&backurl=/skin/playlist.tpl\" tvid=9>Piste 10</a>"), std::string::npos);
    // Item 12, the eleventh shown, has no tvid but is still focused.
    EXPECT_NE(html.find("&nbsp;&nbsp;11. <a href=\"/tools/play_item?item=12&backurl=/skin/playlist.tpl\" "
                        "focused>Piste 12</a><br>\n"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("Coupée"), std::string::npos) << "a last line without its line feed is not read";
}

TEST_F(PlaylistTag, EmptySilentOrNamelessPlaylistSaysSoAndAnotherTypeGivesNothing) {
    // Each case gets the same answer: an empty page, a dropped connection, only nameless items, or
    // a lone item without its line feed.
    struct { const char* case_name; fake_response playlist; } cases[] = {
        {"empty", fake_response(200, "")},
        {"silent", fake_response::dropped()},
        {"nameless", fake_response(200, item_line("1", "", "/m/a.mp3") + item_line("2", "", "/m/b.mp3"))},
        {"no line feed", fake_response(200, "<id>1</id><media>Seul</media><uri>/m/a.mp3</uri>")},
    };
    for (auto& c : cases) {
        // A position page holding only the current id is enough.
        vlc.on("/position.html", fake_response(200, "<current>1</current>"));
        vlc.on("/playlist.html", c.playlist);
        EXPECT_EQ(render_playlist_tag("<content Type=\"Playlist\">"), "La playlist est vide.") << c.case_name;
    }
    vlc_holds("1", item_line("1", "Un", "/m/un.mp3"));
    // The Type value is matched with its case, unlike the attribute name (type=Playlist works
    // above), and any other type renders nothing.
    EXPECT_EQ(render_playlist_tag("<content Type=\"playlist\">"), "");
    EXPECT_EQ(render_playlist_tag("<content Type=\"Status\">"), "");
}

TEST_F(PlaylistTag, CdTracksAreNamedFromTheAlbumWhichHeadsTheList) {
    // Title and track names hold markup characters that must come out escaped.
    std::string drive = known_disc("Les <Frères> & Co / L'été", {"Un <1>", "Deux & deux", "Trois"});
    // Items 7 and 8 are tracks 1 and 3 of the known disc, 9 is track 5 beyond the album's three,
    // and 10 is the drive with no track. Item 8 plays, so Trois is focused.
    vlc_holds("8", item_line("7", "cdda:///x", make_cd_address(drive, 1)) +
                       item_line("8", "cdda:///x", make_cd_address(drive, 3)) +
                       item_line("9", "Audio CD - Track 05", make_cd_address(drive, 5)) +
                       item_line("10", "VLC's own", "cdda://" + drive));
    std::string html = render_playlist_tag("<content Type=\"Playlist\">");
    // The album's title replaces the Playlist heading.
    EXPECT_EQ(html.substr(0, html.find("&nbsp;&nbsp;1.")), "<p>Les &lt;Frères&gt; &amp; Co / L'été<br>&nbsp;</p>");
    EXPECT_NE(html.find("tvid=1>Un &lt;1&gt;</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("tvid=2 focused>Trois</a>"), std::string::npos) << html;
    // Beyond the album's tracks, or without a track: VLC's name.
    EXPECT_NE(html.find("tvid=3>Audio CD - Track 05</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("tvid=4>VLC's own</a>"), std::string::npos) << html;
}

// With the cache off every lookup goes to the network: a whole disc still
// asks once per page.
TEST_F(PlaylistTag, PageNamingAWholeDiscAsksTheCdDatabaseOnce) {
    // With the local cache off, each further lookup would show up as more requests.
    write_setting(settings_file, "FreeDB", "LocalCache", "0");
    std::string drive = known_disc("A / B", {"Un", "Deux", "Trois"});
    vlc_holds("1", item_line("1", "x", make_cd_address(drive, 1)) + item_line("2", "x", make_cd_address(drive, 2)) +
                       item_line("3", "x", make_cd_address(drive, 3)));
    std::string html = render_playlist_tag("<content Type=\"Playlist\">");
    EXPECT_NE(html.find(">Trois</a>"), std::string::npos) << html;
    // Three tracks of one disc still make only two requests in all.
    EXPECT_EQ(cddb.request_count(), 2u) << "the master's site list and one gateway read";
}

TEST_F(PlaylistTag, UnknownCdKeepsVlcsNamesUnderThePlainHeading) {
    // A two-track disc that SetUp's empty album set leaves unknown.
    std::string drive = test::make_cd_image(dir, "disc", {{"0:02:00"}, {"0:22:00"}}, "1:02:00");
    vlc_holds("1", item_line("1", "Audio CD - Track 01", make_cd_address(drive, 1)));
    std::string html = render_playlist_tag("<content Type=\"Playlist\">");
    // The heading stays Playlist and VLC's name is kept.
    EXPECT_EQ(html, "<p>Playlist<br>&nbsp;</p>&nbsp;&nbsp;1. <a href=\"/tools/play_item?item=1&backurl="
                    "/skin/playlist.tpl\" tvid=1 focused>Audio CD - Track 01</a><br>\n");
}

TEST_F(PlaylistTag, DvdChaptersAreNumberedUnderTheDiscsName) {
    // The folder holds markup characters; it becomes the heading, escaped.
    const std::string folder = "/media/x/Mes <films>/VIDEO_TS";
    // The first address carries :4 after the title and is shown as Chapitre 4; the second has none
    // and keeps VLC's name.
    vlc_holds("2", item_line("1", "Titre 1", make_dvd_address(folder, 1) + ":4") +
                       item_line("2", "Titre 2", make_dvd_address(folder, 2)));
    std::string html = render_playlist_tag("<content Type=\"Playlist\">");
    EXPECT_EQ(html, "<p>/media/x/Mes &lt;films&gt;/VIDEO_TS<br>&nbsp;</p>"
                    "&nbsp;&nbsp;1. <a href=\"/tools/play_item?item=1&backurl=/skin/playlist.tpl\" tvid=1>"
                    "Chapitre 4</a><br>\n"
                    "&nbsp;&nbsp;2. <a href=\"/tools/play_item?item=2&backurl=/skin/playlist.tpl\" tvid=2 focused>"
                    "Titre 2</a><br>\n");
}

// The library's own exports, loaded as the host loads them.
TEST(QueueviewPlugin, ExportsThePlaylistTagOnly) {
    test::loaded_library library(QS_QUEUEVIEW_PLUGIN);
    ASSERT_TRUE(library.loaded()) << library.error();
    EXPECT_EQ(library.function<plugin_api::get_sdk_version_fn>("get_sdk_version")(), 1);
    // The handled-content list ends with a null entry, so Playlist is its only tag.
    auto content = library.function<plugin_api::get_handled_item_fn>("get_handled_content");
    EXPECT_STREQ(content(0), "Playlist");
    EXPECT_EQ(content(1), nullptr);
    EXPECT_TRUE(library.exports("handle_content"));
    EXPECT_TRUE(library.exports("free_memory"));
    EXPECT_TRUE(library.exports("do_not_list_in_extras"));
    // No handler path and no request handler: the plugin serves no page of its own.
    EXPECT_FALSE(library.exports("get_handler_path"));
    EXPECT_FALSE(library.exports("handle_request"));
}

}  // namespace
}  // namespace qs::queueview
