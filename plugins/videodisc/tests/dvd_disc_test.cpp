// The disc as libdvdread reads it (a DVD made with dvdauthor, its image, a
// damaged copy) and the language table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "dvd_disc.h"
#include "dvd_languages.h"
#include "dvd_page.h"
#include "support/dvd_maker.h"
#include "support/temp_folder.h"
#include "vlc_stream_ids.h"

namespace qs::videodisc {
namespace {

using test::shared_test_dvd;
using test::temp_folder;

uint16_t code(const char* letters) { return uint16_t((uint8_t(letters[0]) << 8) | uint8_t(letters[1])); }

TEST(LanguageTable, HoldsEveryRowThenAnEmptyOne) {
    EXPECT_STREQ(language_table[0].name, "Afar");
    EXPECT_STREQ(language_table[language_count - 1].name, "Zulu");
    EXPECT_STREQ(language_table[language_count].name, "");
    EXPECT_STREQ(language_table[language_count].iso639_1, "");
    for (int i = 0; i < language_count; ++i) EXPECT_EQ(std::strlen(language_table[i].iso639_1), 2u) << i;
}

TEST(LanguageTable, NamesACodeByItsTwoLettersHighByteFirst) {
    struct { uint16_t code; const char* name; } cases[] = {
        {code("fr"), "Français"}, {code("en"), "Anglais"},     {code("cs"), "Tchèque"},
        {code("aa"), "Afar"},     {code("zu"), "Zulu"},        {code("nb"), "Norwegian Bokmål"},
        {code("rf"), "Unknown"},  {code("FR"), "Unknown"},     {code("xx"), "Unknown"},
        {0, "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(lookup_language_name(c.code), c.name) << std::hex << c.code;
}

void expect_test_dvd(const dvd_disc& disc) {
    EXPECT_EQ(disc.provider, "DVDAuthor 0.7.2");
    ASSERT_EQ(disc.title_sets.size(), 2u);
    const title_set& first = disc.title_sets[0];
    ASSERT_EQ(first.audio.size(), 2u);
    EXPECT_EQ(first.audio[0].lang_type, 1);
    EXPECT_EQ(first.audio[0].lang_code, code("fr"));
    EXPECT_EQ(first.audio[0].format, 2);    // MPEG-1 layer II
    EXPECT_EQ(first.audio[0].channels, 1);  // stereo
    EXPECT_EQ(first.audio[1].lang_type, 0);
    ASSERT_EQ(first.subpictures.size(), 1u);
    EXPECT_EQ(first.subpictures[0].type, 1);
    EXPECT_EQ(first.subpictures[0].lang_code, code("en"));
    EXPECT_EQ(disc.title_sets[1].audio.size(), 1u);
    EXPECT_EQ(disc.title_set_of_title, (std::vector<int>{1, 1, 2}));
}

TEST(ReadDvdDisc, FolderItsVideoTsAndItsImageReadAlike) {
    temp_folder dir;
    std::string image = dir.path("film.iso");
    test::make_disc_image(shared_test_dvd().folder, image, "MON_FILM");
    for (const std::string& path : {shared_test_dvd().folder, shared_test_dvd().video_ts, image}) {
        SCOPED_TRACE(path);
        dvd_disc disc;
        ASSERT_TRUE(read_dvd_disc(path, disc));
        expect_test_dvd(disc);
    }
}

// libdvdread prints its notices unless given a logger: the program's output
// (and a test's) stays clean.
TEST(ReadDvdDisc, WhatIsNoDiscFailsWithoutPrintingAnything) {
    temp_folder dir;
    std::string text = dir.write("notes.iso", "not a disc");
    for (const std::string& path : {text, dir.path("missing"), dir.path(""),
                                    shared_test_dvd().video_ts + "/VTS_01_1.VOB"}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        dvd_disc disc;
        EXPECT_FALSE(read_dvd_disc(path, disc)) << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << path;
    }
}

TEST(ReadDvdDisc, TitleSetPlaysFromItsFirstTitle) {
    dvd_disc disc;
    ASSERT_TRUE(read_dvd_disc(shared_test_dvd().folder, disc));
    EXPECT_EQ(first_title_of_title_set(disc, 1), 1);
    EXPECT_EQ(first_title_of_title_set(disc, 2), 3);
    EXPECT_EQ(first_title_of_title_set(disc, 7), 7);
}

// The ids VLC 3 gives the streams (checked against a real VLC in the
// program's tests): the video 0, then the announced AC-3 stream and the
// subpictures in the disc's order, then the MPEG audio in the order of
// their first packets, whatever the disc's numbers.
TEST(VlcStreamIds, FollowVlcsOrderOfCreation) {
    temp_folder dir;
    std::string image = dir.path("langues.iso");
    test::make_disc_image(test::shared_language_dvd().folder, image, "LANGUES");
    for (const std::string& path : {test::shared_language_dvd().folder, image}) {
        SCOPED_TRACE(path);
        vlc_stream_ids ids;
        ASSERT_TRUE(read_vlc_stream_ids(path, 1, ids));
        EXPECT_EQ(ids.audio, (std::vector<int>{5, 4, 1}));
        EXPECT_EQ(ids.subpictures, (std::vector<int>{2, 3}));
    }
    // A subpicture stream the title does not make available has none.
    vlc_stream_ids ids;
    ASSERT_TRUE(read_vlc_stream_ids(shared_test_dvd().folder, 1, ids));
    EXPECT_EQ(ids.audio, (std::vector<int>{1, 2}));
    EXPECT_EQ(ids.subpictures, (std::vector<int>{-1}));
    ASSERT_TRUE(read_vlc_stream_ids(shared_test_dvd().folder, 3, ids));
    EXPECT_EQ(ids.audio, (std::vector<int>{1}));
    EXPECT_FALSE(read_vlc_stream_ids(shared_test_dvd().folder, 4, ids)) << "no such title";
    EXPECT_FALSE(read_vlc_stream_ids(dir.write("notes.iso", "not a disc"), 1, ids));
}

uint32_t big_endian(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// Sets the stream counts of title set 1 in the video manager's title-set
// attribute table (and its backup copy).
void patch_stream_counts(const std::string& video_ts, uint8_t audio, uint8_t subpictures) {
    for (const char* name : {"/VIDEO_TS.IFO", "/VIDEO_TS.BUP"}) {
        std::string file = video_ts + name;
        std::string bytes = temp_folder::read(file);
        size_t table = size_t(big_endian(bytes, 0xD0)) * 2048;  // VTS_ATRT sector
        size_t attributes = table + big_endian(bytes, table + 8);
        bytes[attributes + 267] = char(audio);
        bytes[attributes + 349] = char(subpictures);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
}

// A damaged table that claims 255 streams of each kind: the page reads no
// further than the 8 audio and 32 subpicture records a title set has.
TEST(ReadDvdDisc, DamagedStreamCountsStayWithinTheTables) {
    temp_folder dir;
    std::filesystem::copy(shared_test_dvd().video_ts, dir.path("VIDEO_TS"));
    patch_stream_counts(dir.path("VIDEO_TS"), 255, 255);
    dvd_disc disc;
    ASSERT_TRUE(read_dvd_disc(dir.path("VIDEO_TS"), disc));
    const title_set& set = disc.title_sets[0];
    EXPECT_EQ(set.audio.size(), size_t(max_audio_streams));
    EXPECT_EQ(set.subpictures.size(), size_t(max_subpicture_streams));
    EXPECT_EQ(languages_block(set, "Français"),
              "<input type=radio name=lang checked value=0>Français 2.0 MPEG1</input><br>");
    EXPECT_EQ(subtitles_block(set, "Aucun"),
              "<input type=radio name=sub checked value=-1>Aucun</input><br>"
              "<input type=radio name=sub  value=0>Anglais</input><br>");
}

}  // namespace
}  // namespace qs::videodisc
