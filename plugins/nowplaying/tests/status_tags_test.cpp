// The status tags and the choice of /status, with a fake VLC answering our
// status page; the page tests run /status through the server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "disc_toc.h"
#include "platform/disc_address.h"
#include "status_target.h"
#include "support/cd_database.h"
#include "support/cd_image.h"
#include "support/dvd_maker.h"
#include "support/fake_http_server.h"
#include "support/temp_folder.h"
#include "util/settings.h"
#include "util/text.h"

namespace qs::nowplaying {
namespace {

// Builds the body the fake VLC serves at /status.html. Values go in exactly as given, with no
// escaping, so tests can pass raw markup or text VLC had already escaped. The state sits in an
// element named "Lecture en cours".
std::string status_page(const std::string& media, const std::string& uri, const std::string& state,
                        const std::string& length, const std::string& time) {
    return "<status>\n<media>" + media + "</media>\n<uri>" + uri + "</uri>\n<Lecture en cours>" + state +
           "</Lecture en cours>\n<length>" + length + "</length>\n<time>" + time + "</time>\n</status>\n";
}

// Each test runs with a temporary folder as its current directory. The VLC port comes from
// QS_VLC_HTTP_PORT, set to the fake server, and a fake CD database knows no album unless a test
// serves some.
class StatusTags : public ::testing::Test {
protected:
    void SetUp() override {
        // The old directory is kept so that TearDown can restore it, and later tests do not keep
        // running inside this test's folder.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        // The overwrite flag 1 replaces any port left by an earlier test with this fixture's fake
        // server.
        setenv("QS_VLC_HTTP_PORT", std::to_string(vlc.port()).c_str(), 1);
        write_setting(settings_file, "VLC", "HttpPassword", "secret");
        // With an empty album list the CD database answers but knows no disc, so CD tracks keep
        // VLC's names until a test serves albums.
        test::serve_cd_albums(cddb, {});
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // Each call replaces the fake VLC's answer, so the next read_playback sees the new state. The
    // state defaults to "Lecture".
    void playing(const std::string& media, const std::string& uri, const std::string& length,
                 const std::string& time, const std::string& state = "Lecture") {
        vlc.on("/status.html", test::fake_response(200, status_page(media, uri, state, length, time)));
    }
    // Wraps the attributes in a content tag and renders it against a fresh read_playback, so every
    // call asks the fake VLC again. page is the URL the refresh line points to.
    std::string tag(const std::string& attributes, const std::string& page = "/skin/status.tpl") {
        return render_status_tag("<content " + attributes + ">", page, read_playback());
    }

    test::temp_folder folder;
    test::fake_http_server vlc;
    test::fake_http_server cddb;
    std::filesystem::path previous_;
};

TEST_F(StatusTags, StatusShowsWhatPlaysOrOnlyItsTextWhenVlcIsSilent) {
    // When VLC answers nothing, Status still prints its StatusText with no name, while Progress
    // and Seek print nothing.
    vlc.set_fallback(test::fake_response::dropped());
    EXPECT_FALSE(read_playback().playing());
    EXPECT_EQ(tag("Type=\"Status\" StatusText=\"En lecture :\""), "<p><br>En lecture :<br></p>");
    EXPECT_EQ(tag("Type=\"Progress\""), "");
    EXPECT_EQ(tag("Type=\"Seek\" Dir=\"Forward\""), "");

    playing("Film <1>.avi", "/films/Film <1>.avi", "120", "30");
    EXPECT_TRUE(read_playback().playing());
    // The media name is HTML-escaped: "<1>" becomes "&lt;1&gt;".
    EXPECT_EQ(tag("Type=\"Status\" StatusText=\"En lecture :\""),
              "<p><br>En lecture :<br>Film &lt;1&gt;.avi<br>Lecture</p>");
    playing("Film.avi", "/films/Film.avi", "120", "30", "");
    // An empty state drops the trailing "<br>Lecture".
    EXPECT_EQ(tag("Type=\"Status\" StatusText=\"X\""), "<p><br>X<br>Film.avi</p>");
    // A name VLC reports as the file has it, in an 8-bit code page.
    playing("Caf\xE9 cr\xE8me", "/films/Caf\xE9 cr\xE8me.avi", "120", "30");
    EXPECT_EQ(tag("Type=\"Status\" StatusText=\"X\""), "<p><br>X<br>Café crème<br>Lecture</p>");
}

// A snapshot counts as playing only with a media name other than "background" and both a length
// and a time. Each false row breaks one of these; for example "Film.avi" with no length does not
// play.
TEST_F(StatusTags, NothingPlaysForBackgroundOrMissingTimes) {
    struct sample {
        const char *media, *length, *time;
        bool playing;
    } samples[] = {
        {"Film.avi", "120", "30", true},   {"background", "5", "1", false}, {"", "120", "30", false},
        {"Film.avi", "", "30", false},     {"Film.avi", "120", "", false},
    };
    for (const sample& s : samples) {
        playing(s.media, "/f", s.length, s.time);
        EXPECT_EQ(read_playback().playing(), s.playing) << s.media << " " << s.length << " " << s.time;
    }
}

TEST_F(StatusTags, ProgressBarWidthAndPercentCell) {
    playing("Film.avi", "/films/Film.avi", "120", "30");
    // At 30 s of 120 s the bar is 25%. Of the default 488-pixel table, the coloured cell takes 488
    // × 30 / 120 = 122, and the percent sits in that narrower coloured cell.
    EXPECT_EQ(tag("Type=\"Progress\""),
              "<p><br></p><table><tr><td align=left>0:00:30</td><td align=right>0:02:00</td></tr>"
              "<tr><td colspan=2><table width=488 border=1 cellpadding=2 cellspacing=0 align=center><tr>"
              "<td align=center bgcolor=\"#b0000020\" width=122>25%</td><td align=center></td>"
              "</tr></table></td></tr></table>");
    // At 90 s of 120 s the coloured cell is 488 × 0.75 = 366. The percent moves to the uncoloured
    // cell, again the narrower one, and ProgressColor replaces the default colour.
    playing("Film.avi", "/films/Film.avi", "120", "90");
    std::string html = tag("Type=\"Progress\" ProgressColor=\"red\"");
    EXPECT_NE(html.find("bgcolor=\"red\" width=366></td><td align=center>75%</td>"), std::string::npos) << html;
    // ProgressWidth sets the table width, and 75% of 100 gives the 75-pixel coloured cell.
    html = tag("Type=\"Progress\" ProgressWidth=\"100\"");
    EXPECT_NE(html.find("<table width=100 "), std::string::npos);
    EXPECT_NE(html.find("width=75>"), std::string::npos);
    // At the start the bar is empty: no coloured cell, the 0% alone.
    playing("Film.avi", "/films/Film.avi", "120", "0");
    html = tag("Type=\"Progress\"");
    EXPECT_EQ(html.find("bgcolor"), std::string::npos) << html;
    EXPECT_NE(html.find("cellspacing=0 align=center><tr><td align=center>0%</td></tr>"), std::string::npos) << html;
}

// Forward and Backward give a three-character field named offset_forward or offset_backward.
// Position gives two-character hour and minute fields joined by SeekPosSeparator.
TEST_F(StatusTags, SeekFormsByDirection) {
    playing("Film.avi", "/films/Film.avi", "120", "30");
    // The attribute name "dir" matches in lower case too. BackUrl adds a hidden backurl field, and
    // the prefix and postfix wrap the whole form.
    EXPECT_EQ(tag("Type=\"Seek\" dir=\"Forward\" BackUrl=\"/status\" SeekFwdPrefix=\"[\" SeekFwdPostfix=\"]\""),
              "[<form method=get action=/seek><input type=hidden name=forward value=1>"
              "<input type=hidden name=backurl value=/status>"
              "<input type=text size=3 maxlength=3 name=offset_forward></form>]");
    EXPECT_EQ(tag("Type=\"Seek\" Dir=\"Backward\""),
              "<form method=get action=/seek><input type=hidden name=backward value=1>"
              "<input type=text size=3 maxlength=3 name=offset_backward></form>");
    EXPECT_EQ(tag("Type=\"Seek\" Dir=\"Position\" SeekPosSeparator=\":\""),
              "<form method=get action=/seek><input type=hidden name=position value=1>"
              "<input type=text size=2 maxlength=2 name=hour>:<input type=text size=2 maxlength=2 "
              "name=minute></form>");
    // The direction's value must match exactly: "forward" in lower case renders nothing.
    EXPECT_EQ(tag("Type=\"Seek\" Dir=\"forward\""), "");
}

// The bookmark link appears for a plain file path only. A CD track address and a dvdsimple address
// give an empty string.
TEST_F(StatusTags, BookmarkLinkOnlyForFiles) {
    playing("Film.avi", "/films/Film.avi", "120", "30");
    EXPECT_EQ(tag("Type=\"SetBookmark\" Text=\"Marque-page\""), "<a href=/bookmark?action=set>Marque-page</a>");
    playing("Piste 3", make_cd_address("/dev/sr0", 3), "120", "30");
    EXPECT_EQ(tag("Type=\"SetBookmark\" Text=\"Marque-page\""), "");
    // For a DVD folder that is not a drive, Status shows the path without its "#1" suffix.
    playing("DVD", "dvdsimple:///media/films/Mon film/VIDEO_TS#1", "120", "30");
    EXPECT_EQ(tag("Type=\"SetBookmark\" Text=\"Marque-page\""), "");
    // A DVD folder that is no drive's shows its path.
    EXPECT_EQ(tag("Type=\"Status\" StatusText=\"S\""), "<p><br>S<br>/media/films/Mon film/VIDEO_TS<br>Lecture</p>");
}

// A DVD is named by what its address names: a disc image by its volume
// label, any other folder by its path, each read back from the address VLC
// reports (encoded as the address helper writes it).
TEST_F(StatusTags, DvdIsNamedByItsImageLabelOrItsPath) {
    // Both images are made from the same content, one labelled MON_FILM and one unlabelled, so the
    // second case falls back to the image's path.
    std::string content = folder.make_dir("disc");
    folder.write("disc/notes.txt", "x");
    std::string image = folder.path("Mon <film> #2.iso");
    test::make_disc_image(content, image, "MON_FILM");
    std::string unlabelled = folder.path("sans nom.iso");
    test::make_disc_image(content, unlabelled, "");
    // The label "MON_FILM" is expected as "Mon Film", and the unlabelled image shows its escaped
    // path. The last address is percent-decoded, with "%25" becoming "%", and its "#3:2" suffix is
    // dropped.
    struct { std::string address; std::string name; } cases[] = {
        {make_dvd_address(image, 1), "Mon Film"},
        {make_dvd_address(unlabelled, 2), html_escape(unlabelled)},
        {make_dvd_address("/media/x/Mes <films>/VIDEO_TS", 1), "/media/x/Mes &lt;films&gt;/VIDEO_TS"},
        {"dvdsimple:///media/y/100%25%20s%C3%BBr/VIDEO_TS#3:2", "/media/y/100% sûr/VIDEO_TS"},
    };
    for (const auto& c : cases) {
        playing("DVD", c.address, "120", "30");
        EXPECT_EQ(tag("Type=\"Status\" StatusText=\"S\""), "<p><br>S<br>" + c.name + "<br>Lecture</p>") << c.address;
    }
}

// A CD track is named by the album and the track's title from the CD
// database; a track it does not know keeps VLC's names.
TEST_F(StatusTags, CdTrackIsNamedByItsAlbumAndItsTitle) {
    // Three tracks starting at 0:02:00, 0:22:00 and 0:42:00 on a disc ending at 1:02:00.
    // get_disc_id computes the id the fake database is then keyed on.
    std::string drive = test::make_cd_image(folder, "Mes CD <1>/disc", {{"0:02:00"}, {"0:22:00"}, {"0:42:00"}},
                                            "1:02:00");
    disc_id id = 0;
    ASSERT_TRUE(get_disc_id(id, drive));
    // The album and titles hold HTML specials, so the expected names show them escaped.
    test::serve_cd_albums(cddb, {{id, "Les <Frères> & Co / L'été", {"Un", "Deux", "Trois & \"fin\""}}});
    // A known track shows the album, then the title, with no state. Track 4 has no title, and an
    // address without a track number is not matched; both keep VLC's media name and "Lecture".
    struct { std::string address; std::string shown; } cases[] = {
        {make_cd_address(drive, 3), "Les &lt;Frères&gt; &amp; Co / L'été<br>Trois &amp; &quot;fin&quot;"},
        {make_cd_address(drive, 4), "cdda:///x<br>Lecture"},
        {"cdda://" + drive, "cdda:///x<br>Lecture"},
    };
    for (const auto& c : cases) {
        playing("cdda:///x", c.address, "20", "3");
        EXPECT_EQ(tag("Type=\"Status\" StatusText=\"S\""), "<p><br>S<br>" + c.shown + "</p>") << c.address;
    }
    // A disc the CD database does not know keeps VLC's names too.
    std::string unknown = test::make_cd_image(folder, "autre", {{"0:02:00"}, {"0:30:00"}}, "1:02:00");
    playing("Audio CD - Track 01", make_cd_address(unknown, 1), "20", "3");
    EXPECT_EQ(tag("Type=\"Status\" StatusText=\"S\""), "<p><br>S<br>Audio CD - Track 01<br>Lecture</p>");
}

// A playing song with its title tag offers its lyrics; its tags reach the
// link encoded, whatever they hold, and the page as VLC's page escaped them.
TEST_F(StatusTags, LyricsLinkLeadsToAPlayingSongsLyrics) {
    // Key becomes tvid and accesskey. Text is inserted as markup, so the span survives in the
    // link.
    const std::string attributes = "Type=\"LyricsLink\" Key=\"4\" Text=\"<span class=num>4</span> Paroles\"";
    // The tags arrive escaped as VLC's page escapes them. They are unescaped, so "&amp;" becomes
    // "&" (%26) and "&lt;b&gt;" becomes "<b>" (%3Cb%3E), then percent-encoded into the link, where
    // the parameter separator is written "&amp;".
    const std::string song_tags = "<artist>AC/DC \"&amp;\" &lt;b&gt;</artist>\n<title>T.N.T. 100%</title>\n";
    struct row {
        std::string media, uri, tags, link;
    };
    const std::string link = "<a href=\"/lyrics?artist=AC%2FDC%20%22%26%22%20%3Cb%3E&amp;song=T.N.T.%20100%25\" "
                             "tvid=\"4\" accesskey=\"4\"><span class=num>4</span> Paroles</a>";
    const row rows[] = {
        {"Chanson", "/musique/tnt.mp3", song_tags, link},
        {"Piste 3", "cdda:///dev/sr0#3", song_tags, link},
        {"Chanson", "/musique/tnt.mp3", "<artist>AC/DC</artist>\n", ""},   // no title: nothing to ask for
        {"Clip", "/films/clip.avi", song_tags, ""},                          // not a song
        {"", "", song_tags, ""},                                            // nothing plays
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.uri);
        // An empty media name also gets an empty length, so that row plays nothing.
        std::string page = status_page(r.media, r.uri, "Lecture", r.media.empty() ? "" : "200", "10");
        // insert returns the page itself, with the song's tags placed just before "</status>".
        vlc.on("/status.html", test::fake_response(200, page.insert(page.find("</status>"), r.tags)));
        EXPECT_EQ(tag(attributes), r.link);
    }
    // Position 9 is just after "<status>\n" (8 characters plus the newline), so the title tag
    // comes first. With no artist tag the link carries an empty artist parameter.
    vlc.on("/status.html", test::fake_response(200, status_page("Chanson", "/m/a.ogg", "Lecture", "200", "10").insert(
                                                        9, "<title>Titre</title>\n")));
    EXPECT_EQ(tag("Type=\"LyricsLink\" Key=\"x\" Text=\"Paroles\""),
              "<a href=\"/lyrics?artist=&amp;song=Titre\">Paroles</a>")
        << "a key that is no digit is left out";
}

// RefreshStatus is read at each render. When it is non-zero, every tag's HTML starts with a meta
// refresh to the page URL, even a tag that otherwise renders nothing, such as Dir="none". A value
// of 0 turns it off.
TEST_F(StatusTags, RefreshLineStartsEveryTagWhenSet) {
    playing("Film.avi", "/films/Film.avi", "120", "30");
    write_setting(settings_file, "Appearance", "RefreshStatus", "5");
    std::string refresh = "<meta http-equiv=\"refresh\" content=\"5;url=/skin/status.tpl\">\n";
    EXPECT_EQ(tag("Type=\"Seek\" Dir=\"none\""), refresh);
    EXPECT_EQ(tag("Type=\"Status\""), refresh + "<p><br><br>Film.avi<br>Lecture</p>");
    EXPECT_EQ(tag("Type=\"Progress\"").find(refresh), 0u);
    write_setting(settings_file, "Appearance", "RefreshStatus", "0");
    EXPECT_EQ(tag("Type=\"Seek\" Dir=\"none\""), "");
}

// The remembered pages serve every later /status; one that would come back
// to /status or leave the server is never remembered.
TEST(StatusTarget, RemembersLocalPagesAndRefusesLoopsAndOtherHosts) {
    // status_target keeps what it remembers between calls, so the order here matters. The first
    // call has nothing remembered and returns "".
    EXPECT_EQ(status_target("/status", true), "");
    EXPECT_EQ(status_target("/status?NoMediaUrl=/list&StatusUrl=/skin/status.tpl", true), "/skin/status.tpl");
    EXPECT_EQ(status_target("/status", true), "/skin/status.tpl");
    EXPECT_EQ(status_target("/status", false), "/list");
    // The parameter name matches in any case and its value is percent-decoded. Only StatusUrl is
    // given, so the remembered NoMediaUrl "/list" stays.
    EXPECT_EQ(status_target("/status?statusurl=%2Fskin%2Fautre.tpl%3Fa%3D1", true), "/skin/autre.tpl?a=1");
    // Each refused value either leads back to /status (by case, a query, a trailing slash, an
    // encoded letter or dot segments), leaves the server (a scheme, "//" or a backslash) or is
    // relative. None replaces what was remembered.
    for (const char* refused : {"/status", "/status?x=1", "/Status/", "/%73tatus", "/./status", "/a/../status",
                                "//evil.example/", "http://evil.example/", "/\\evil", "skin/status.tpl"}) {
        std::string uri = "/status?NoMediaUrl=" + std::string(refused) + "&StatusUrl=" + refused;
        EXPECT_EQ(status_target(uri, true), "/skin/autre.tpl?a=1") << refused;
        EXPECT_EQ(status_target(uri, false), "/list") << refused;
    }
    // Only /status itself is refused, not every path that begins with "/status".
    EXPECT_TRUE(is_allowed_status_url("/statusbar.tpl"));
    EXPECT_TRUE(is_allowed_status_url("/skin/status.tpl"));
}

}  // namespace
}  // namespace qs::nowplaying
