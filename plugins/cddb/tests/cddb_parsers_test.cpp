// Readers of the CD database's replies: site lines, query matches and xmcd
// entries, hostile ones included.
#include <gtest/gtest.h>

#include <algorithm>

#include "cddb_parsers.h"
#include "xmcd_text.h"

namespace qs {
namespace {

// A site line holds host, protocol, port, path, latitude, longitude and a description of one or
// more words.
TEST(CddbSiteLine, ReadsHttpSitesAndRejectsAnythingElse) {
    cddb_site site;
    ASSERT_TRUE(parse_site_line("mirror http 80 /~cddb/cddb.cgi N048.52 E002.20 Paris server", site));
    EXPECT_EQ(site.host, "mirror");
    EXPECT_EQ(site.port, 80);
    EXPECT_EQ(site.path, "/~cddb/cddb.cgi");
    // Coordinates are read as degrees and minutes: N048.52 gives north 1 and 48*60+52 = 2932,
    // E002.20 gives east 1 and 2*60+20 = 140.
    EXPECT_EQ(site.north, 1);
    EXPECT_EQ(site.latitude, 2932);
    EXPECT_EQ(site.east, 1);
    EXPECT_EQ(site.longitude, 140);
    EXPECT_EQ(site.description, "Paris server");

    // Runs of spaces separate fields, and the protocol name matches regardless of case.
    ASSERT_TRUE(parse_site_line("s.example.org  HTTP  8080  /cgi  S033.51  W070.40  Santiago", site));
    EXPECT_EQ(site.port, 8080);
    // S and W set north and east to 0, with minutes counted the same way.
    EXPECT_EQ(site.north, 0);
    EXPECT_EQ(site.latitude, 33 * 60 + 51);
    EXPECT_EQ(site.east, 0);
    EXPECT_EQ(site.longitude, 70 * 60 + 40);

    // In order: a cddbp site, no description, an unknown hemisphere letter, two-digit degrees, a
    // non-digit in the longitude, a non-numeric port, port 0, a CR in the path, a path not
    // starting with '/', and '%' in the host.
    const char* rejected[] = {
        "mirror cddbp 888 - N048.52 E002.20 Paris server",
        "mirror http 80 /~cddb/cddb.cgi N048.52 E002.20",
        "mirror http 80 /~cddb/cddb.cgi X048.52 E002.20 Paris",
        "mirror http 80 /~cddb/cddb.cgi N48.52 E002.20 Paris",
        "mirror http 80 /~cddb/cddb.cgi N048.52 E0a2.20 Paris",
        "mirror http port /~cddb/cddb.cgi N048.52 E002.20 Paris",
        "mirror http 0 /~cddb/cddb.cgi N048.52 E002.20 Paris",
        // Host and path go into a connection and a request line as they are.
        "mirror http 80 /cgi\rHost:evil N048.52 E002.20 Paris",
        "mirror http 80 cddb.cgi N048.52 E002.20 Paris",
        "mir%ror http 80 /cgi N048.52 E002.20 Paris",
    };
    for (const char* line : rejected) EXPECT_FALSE(parse_site_line(line, site)) << line;
}

TEST(CddbSites, ListsTheAcceptedLinesUpToTheEmptyLine) {
    cddb_site_list sites;
    // Lines may end in LF alone; the cddbp line is skipped rather than failing the list, and the
    // empty line ends it, so d.org is never read.
    EXPECT_TRUE(parse_cddb_sites("210 OK, site information follows\r\n"
                                 "a.org http 80 /~cddb/cddb.cgi N048.52 E002.20 A\r\n"
                                 "b.org cddbp 888 - N048.52 E002.20 B\n"
                                 "c.org http 80 /~cddb/cddb.cgi S001.00 W001.00 C\r\n"
                                 "\r\n"
                                 "d.org http 80 /~cddb/cddb.cgi N048.52 E002.20 D\r\n",
                                 sites));
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].host, "a.org");
    EXPECT_EQ(sites[1].host, "c.org");
    // A status other than 210 and a reply too short to hold a status both fail.
    EXPECT_FALSE(parse_cddb_sites("401 No site information available.", sites));
    EXPECT_FALSE(parse_cddb_sites("21", sites));
}

TEST(CddbQuery, ReadsSingleAndSeveralMatches) {
    cddb_match_list matches;
    // Status 200 carries its one match on the status line, with artist and title split at " / ".
    ASSERT_TRUE(parse_cddb_query("200 rock 0a1b2c3d Some Artist / Some Title\r\n", matches));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].category, "rock");
    EXPECT_EQ(matches[0].id, 0x0a1b2c3du);
    EXPECT_EQ(matches[0].artist, "Some Artist");
    EXPECT_EQ(matches[0].title, "Some Title");

    // In a 211 list, a line without '/' gives an empty artist and the whole text as title, a
    // non-hexadecimal id drops its line, and the split is made at the first '/' even without
    // spaces.
    ASSERT_TRUE(parse_cddb_query("211 Found inexact matches, list follows\r\n"
                                 "jazz 1b02bf03 Solo title\r\n"
                                 "misc zz Not hexadecimal / X\r\n"
                                 "folk 1b02bf04 A/B/C\r\n",
                                 matches));
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].artist, "");
    EXPECT_EQ(matches[0].title, "Solo title");
    EXPECT_EQ(matches[1].artist, "A");
    EXPECT_EQ(matches[1].title, "B/C");

    // No-match and error statuses, a list with no valid line, a malformed single match and a
    // truncated status all fail, and each failure leaves the list empty.
    for (const char* failing : {"202 No match for disc ID 1b02bf03.", "403 Database entry is corrupt.",
                                "210 list with no valid line\r\nbad\r\n", "200 x", "20"}) {
        EXPECT_FALSE(parse_cddb_query(failing, matches)) << failing;
        EXPECT_TRUE(matches.empty());
    }
}

TEST(CddbRead, NeedsAListStatusAndAValidEntry) {
    cddb_disc disc;
    test::xmcd_text entry;
    std::string reply = entry.read_reply();
    reply.resize(reply.size() - 5);  // the receive loop cuts the terminator
    EXPECT_TRUE(parse_cddb_read(reply, disc));
    // A 401 status is not an entry, and a 210 status line with no line end leaves no entry text to
    // read.
    EXPECT_FALSE(parse_cddb_read("401 rock 1b02bf03 No such CD entry in database.", disc));
    EXPECT_FALSE(parse_cddb_read("210 no line end", disc));
}

TEST(XmcdEntry, ReadsEveryField) {
    test::xmcd_text entry;
    // EXTD decodes escaped tab and backslash; repeated PLAYORDER lines are joined before being
    // split at commas; an unknown key and a line without '=' are ignored.
    entry.more = {"EXTD=Year\\tone\\\\two", "DYEAR=1998", "DGENRE=Chanson", "PLAYORDER=3,1,", "PLAYORDER=2",
                  "UNKNOWN=ignored", "no equals sign"};
    cddb_disc disc;
    ASSERT_TRUE(parse_xmcd_entry(entry.text(), disc));
    // Offsets come from the comment lines under the frame-offset heading, and the disc length is
    // in seconds.
    EXPECT_EQ(disc.frame_offsets, (std::vector<int>{150, 14270, 34875}));
    EXPECT_EQ(disc.disc_length, 705);
    EXPECT_EQ(disc.revision, 7);
    EXPECT_EQ(disc.submitter, "ExampleTagger");
    EXPECT_EQ(disc.submitter_version, "2.1");
    EXPECT_EQ(disc.comment, "beta");
    EXPECT_EQ(disc.id, 0x1b02bf03u);
    EXPECT_EQ(disc.artist, "Les Frères Jacques");
    EXPECT_EQ(disc.title, "L'été \"indien\"");
    EXPECT_EQ(disc.track_titles, entry.tracks);
    // extended_tracks holds one entry per track title.
    EXPECT_EQ(disc.extended_tracks.size(), 3u);
    EXPECT_EQ(disc.extended_data, "Year\tone\\two");
    EXPECT_EQ(disc.year, 1998);
    EXPECT_EQ(disc.genre, "Chanson");
    EXPECT_EQ(disc.play_order, (std::vector<int>{3, 1, 2}));
}

TEST(XmcdEntry, JoinsContinuedLinesAndDecodesEscapes) {
    test::xmcd_text entry;
    // The DTITLE value is split over two lines: this first part and the one xmcd_text writes from
    // disc_title.
    entry.head.push_back("DTITLE=Long Artist Na");
    entry.disc_title = "me / Long Title";
    // An escaped backslash before "n" stays a backslash and an "n".
    entry.tracks = {"First\\nline two", "C:\\\\new"};
    // A second TTITLE1 line appends to the first, leading space included.
    entry.more = {"TTITLE1= continued"};
    cddb_disc disc;
    ASSERT_TRUE(parse_xmcd_entry(entry.text("\r\n"), disc));
    // Joined before the split at " / ".
    EXPECT_EQ(disc.artist, "Long Artist Name");
    EXPECT_EQ(disc.title, "Long Title");
    EXPECT_EQ(disc.track_titles, (std::vector<std::string>{"First\nline two", "C:\\new continued"}));

    entry = test::xmcd_text();
    // A lone '/' is not the " / " separator here, unlike in query matches, so artist and title
    // both take the whole text.
    entry.disc_title = "No separator/here";
    ASSERT_TRUE(parse_xmcd_entry(entry.text(), disc));
    EXPECT_EQ(disc.artist, "No separator/here");
    EXPECT_EQ(disc.title, "No separator/here");
}

TEST(XmcdEntry, HostileTrackIndexesNeitherGrowNorShrinkTheTitles) {
    test::xmcd_text entry;
    // Indexes 4294967295, 99, -1, a non-number and a huge EXTT index are all ignored, while the
    // valid TTITLE0 line still appends.
    entry.more = {"TTITLE4294967295=wraps", "TTITLE99=past the last track", "TTITLE-1=negative",
                  "TTITLEx=not a number", "EXTT999999999=huge", "TTITLE0=' still there"};
    cddb_disc disc;
    ASSERT_TRUE(parse_xmcd_entry(entry.text(), disc));
    EXPECT_EQ(disc.track_titles, (std::vector<std::string>{"Premier' still there", "Deuxième", "Troisième"}));
    EXPECT_EQ(disc.extended_tracks.size(), 3u);

    // The last index a disc can have is kept, and a lower one later drops nothing.
    entry = test::xmcd_text();
    // Index 98 grows the titles to 99 entries, the most a disc can hold; the later TTITLE1 appends
    // to its title without shrinking the list.
    entry.more = {"TTITLE98=last", "EXTT98=", "TTITLE1=!"};
    ASSERT_TRUE(parse_xmcd_entry(entry.text(), disc));
    ASSERT_EQ(disc.track_titles.size(), 99u);
    EXPECT_EQ(disc.track_titles[1], "Deuxième!");
    EXPECT_EQ(disc.track_titles[98], "last");
}

TEST(XmcdEntry, RejectsIncompleteEntries) {
    // starting builds a test for lines that begin with a prefix; without builds the default entry
    // text minus the head lines that test matches.
    auto starting = [](std::string prefix) {
        return [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; };
    };
    auto without = [](auto drop) {
        test::xmcd_text entry;
        std::erase_if(entry.head, drop);
        return entry.text();
    };
    test::xmcd_text one_word;
    std::replace_if(one_word.head.begin(), one_word.head.end(), starting("# Submitted via:"),
                    "# Submitted via: OnlyOneWord");
    test::xmcd_text no_title;
    no_title.with_dtitle = false;
    test::xmcd_text ten_tracks;
    ten_tracks.tracks.resize(10, "t");
    std::string nine_extt = ten_tracks.text();
    // Erasing the 7 bytes of the EXTT9 line leaves ten TTITLE lines but only nine EXTT lines.
    nine_extt.erase(nine_extt.find("EXTT9=\n"), 7);

    const std::pair<const char*, std::string> rows[] = {
        {"no signature", without(starting("# xmcd"))},
        {"no frame offset", without(starting("#       "))},
        {"no disc length", without(starting("# Disc length:"))},
        {"no submitter", without(starting("# Submitted via:"))},
        {"submitter without version", one_word.text()},
        {"no DISCID", without(starting("DISCID="))},
        {"no DTITLE", no_title.text()},
        {"10 TTITLE, 9 EXTT", nine_extt},
        {"an empty line ends the entry early", "# xmcd\n\n" + test::xmcd_text().text()},
    };
    for (const auto& [name, text] : rows) {
        cddb_disc disc;
        EXPECT_FALSE(parse_xmcd_entry(text, disc)) << name;
    }
}

}  // namespace
}  // namespace qs
