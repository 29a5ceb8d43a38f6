// Disc addresses as VLC 3 plays them, and volume labels of discs and images.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/disc_address.h"
#include "platform/drives.h"
#include "support/current_folder.h"
#include "support/dvd_maker.h"
#include "support/temp_folder.h"

using qs::test::temp_folder;

// Each case goes out through make_dvd_address and back through parse_dvd_address, and the path
// must return byte for byte. Spaces, '#', '%', quotes, non-ASCII bytes, CR/LF, ':', '@' and '+'
// are percent-encoded, so none of them is read as the title separator or changed by decoding.
TEST(DvdAddress, PathIsEncodedSoItComesBackWhole) {
    struct { std::string path; int title; std::string address; } cases[] = {
        {"/media/cdrom/VIDEO_TS", 1, "dvdsimple:///media/cdrom/VIDEO_TS#1"},
        {"/films/Mes films #1 100%/l'été?.iso", 3,
         "dvdsimple:///films/Mes%20films%20%231%20100%25/l%27%C3%A9t%C3%A9%3F.iso#3"},
        {"/a\r\nb/c:d@e+f", 2, "dvdsimple:///a%0D%0Ab/c%3Ad%40e%2Bf#2"},
        {"/dev/sr0", 0, "dvdsimple:///dev/sr0#1"},  // titles count from 1
        {"", 4, "dvdsimple://#4"},                   // VLC's default drive
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qs::make_dvd_address(c.path, c.title), c.address) << c.path;
        qs::disc_address read;
        ASSERT_TRUE(qs::parse_dvd_address(c.address, read));
        EXPECT_EQ(read.path, c.path);
        // A title below 1 is written as 1, so it reads back as 1. The chapter is 0 because none
        // was written.
        EXPECT_EQ(read.title, c.title < 1 ? 1 : c.title);
        EXPECT_EQ(read.chapter, 0);
    }
}

// A relative path is resolved against the current folder when the address is made; here that is a
// temporary folder entered for the test's duration.
TEST(DvdAddress, RelativePathIsMadeAbsolute) {
    temp_folder dir;
    qs::test::scoped_current_folder inside(dir.path());
    qs::disc_address read;
    ASSERT_TRUE(qs::parse_dvd_address(qs::make_dvd_address("films/VIDEO_TS", 2), read));
    EXPECT_EQ(read.path, dir.path("films/VIDEO_TS"));
}

// "#title:chapter" gives both numbers, and a missing or unreadable suffix leaves both at 0. A
// single slash after the scheme is accepted. Other schemes, plain "dvd:" included, are rejected.
TEST(DvdAddress, ReadsChaptersOlderFormsAndNothingElse) {
    struct { const char* address; bool dvd; const char* path; int title, chapter; } cases[] = {
        {"dvdsimple:///d/VIDEO_TS#2:7", true, "/d/VIDEO_TS", 2, 7},
        {"dvdsimple:///d/VIDEO_TS", true, "/d/VIDEO_TS", 0, 0},
        {"dvdsimple:/d/VIDEO_TS#1", true, "/d/VIDEO_TS", 1, 0},
        {"dvdsimple:///d#x:-1", true, "/d", 0, 0},
        {"dvd:///d/VIDEO_TS#1", false, "", 0, 0},
        {"file:///d/film.avi", false, "", 0, 0},
        {"cdda:///dev/sr0", false, "", 0, 0},
    };
    for (const auto& c : cases) {
        qs::disc_address read;
        // Marking the path shows that a rejected address leaves the output untouched.
        read.path = "untouched";
        EXPECT_EQ(qs::parse_dvd_address(c.address, read), c.dvd) << c.address;
        EXPECT_EQ(qs::is_dvd_address(c.address), c.dvd) << c.address;
        if (!c.dvd) {
            EXPECT_EQ(read.path, "untouched");
            continue;
        }
        EXPECT_EQ(read.path, c.path) << c.address;
        EXPECT_EQ(read.title, c.title) << c.address;
        EXPECT_EQ(read.chapter, c.chapter) << c.address;
    }
}

// A CD track's address names its drive and track again when read back; the
// track VLC plays is the one its option names.
TEST(CdAddress, DriveAndTrackComeBackWholeAndTheOptionNamesTheTrack) {
    struct { std::string drive; int track; std::string address; } cases[] = {
        {"/dev/sr0", 3, "cdda:///dev/sr0#3"},
        {"/tmp/Mes CD #1 <100%>/l'été\r\n.cue", 12,
         "cdda:///tmp/Mes%20CD%20%231%20%3C100%25%3E/l%27%C3%A9t%C3%A9%0D%0A.cue#12"},
        {"/dev/sr1", 0, "cdda:///dev/sr1#1"},  // tracks count from 1
        {"", 2, "cdda://#2"},                   // VLC's default drive
    };
    // As with DVDs, a track below 1 becomes 1, and a CD address is never read as a DVD address.
    for (const auto& c : cases) {
        EXPECT_EQ(qs::make_cd_address(c.drive, c.track), c.address) << c.drive;
        qs::disc_address read;
        ASSERT_TRUE(qs::parse_cd_address(c.address, read));
        EXPECT_EQ(read.path, c.drive);
        EXPECT_EQ(read.title, c.track < 1 ? 1 : c.track);
        EXPECT_FALSE(qs::parse_dvd_address(c.address, read));
    }
    // The track option also clamps to 1, so -2 gives "cdda-track=1".
    EXPECT_EQ(qs::make_cd_track_option(7), "cdda-track=7");
    EXPECT_EQ(qs::make_cd_track_option(-2), "cdda-track=1");
}

// Without "#track" the drive is still read and the track is 0. The scheme check is case-sensitive,
// so "CDDA:" is not a CD address, and the output stays untouched on every rejection.
TEST(CdAddress, VlcsOwnTracklessFormReadsAsTrackZeroAndOtherAddressesAsNoCd) {
    qs::disc_address read;
    ASSERT_TRUE(qs::parse_cd_address("cdda:///dev/sr0", read));
    EXPECT_EQ(read.path, "/dev/sr0");
    EXPECT_EQ(read.title, 0);
    for (const char* other : {"dvdsimple:///dev/sr0#1", "file:///dev/sr0", "/cdda/x", "CDDA:///dev/sr0#1"}) {
        read.path = "untouched";
        EXPECT_FALSE(qs::parse_cd_address(other, read)) << other;
        EXPECT_FALSE(qs::is_cd_address(other)) << other;
        EXPECT_EQ(read.path, "untouched");
    }
    // An empty drive part still makes a CD address.
    EXPECT_TRUE(qs::is_cd_address("cdda://#1"));
}

// make_disc_image builds an image labelled MY_DISC_2 from the content folder. A file of 40000 'x'
// bytes carries no label, and a missing file and an empty path also give "".
TEST(VolumeLabel, ImageHasItsOwnAndOtherFilesNone) {
    temp_folder dir;
    dir.write("content/notes.txt", "x");
    std::string image = dir.path("disc.iso");
    qs::test::make_disc_image(dir.path("content"), image, "MY_DISC_2");
    EXPECT_EQ(qs::get_path_volume_label(image), "MY_DISC_2");
    EXPECT_EQ(qs::get_path_volume_label(dir.write("plain.iso", std::string(40000, 'x'))), "");
    EXPECT_EQ(qs::get_path_volume_label(dir.path("missing.iso")), "");
    EXPECT_EQ(qs::get_path_volume_label(""), "");
}
