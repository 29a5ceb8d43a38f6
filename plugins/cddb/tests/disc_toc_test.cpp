// The table of contents read through libcdio from CUE/BIN images, and the
// disc id computed from it.
#include <gtest/gtest.h>

#include "disc_toc.h"
#include "support/cd_image.h"

namespace qs {
namespace {

// Formats an entry as minutes:seconds:frames, the notation make_cd_image takes.
std::string msf(const toc_entry& e) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", e.minutes, e.seconds, e.frames);
    return text;
}

std::vector<std::string> positions(const table_of_contents& toc) {
    std::vector<std::string> out;
    for (const toc_entry& e : toc) out.push_back(msf(e));
    return out;
}

TEST(DiscToc, LeadOutIsTheLastStartPlusItsLengthAndOneFrame) {
    test::temp_folder dir;
    // The last track is 4:00:10 long as players report it: the lead-out at 11:45:11.
    const std::string drive = test::make_cd_image(dir, "disc", {{"0:02:00"}, {"3:10:20"}, {"7:45:00"}}, "11:45:11");
    table_of_contents toc;
    ASSERT_TRUE(read_toc(toc, drive));
    EXPECT_EQ(positions(toc), (std::vector<std::string>{"0:02:00", "3:10:20", "7:45:00", "11:45:11"}));
    disc_id id = 0;
    ASSERT_TRUE(get_disc_id(id, drive));
    // Checksum: start seconds 2, 190 and 465 have digit sums 2, 10 and 15, total 27 = 0x1b; length
    // 705 - 2 = 703 = 0x2bf; 3 tracks.
    EXPECT_EQ(id, 0x1b02bf03u);
}

TEST(DiscToc, TracksAreReadWhateverTheirNumbersAndKinds) {
    struct row {
        const char* name;
        std::vector<test::image_track> tracks;
        const char* lead_out;
        int first_number;
        std::vector<std::string> expected;
    };
    const row rows[] = {
        // The length subtracts the whole first start, not only its frames.
        {"late start", {{"1:00:00"}, {"5:00:40"}}, "9:00:00", 1, {"1:00:00", "5:00:40", "9:00:00"}},
        {"first track numbered 2", {{"0:02:00"}, {"2:00:00"}}, "4:00:00", 2, {"0:02:00", "2:00:00", "4:00:00"}},
        {"audio then data", {{"0:02:00"}, {"20:00:00", false}}, "40:00:00", 1, {"0:02:00", "20:00:00", "40:00:00"}},
        {"data then audio", {{"0:02:00", false}, {"10:00:00"}}, "12:00:00", 1, {"0:02:00", "10:00:00", "12:00:00"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        test::temp_folder dir;
        table_of_contents toc;
        // first_number sets the number of the image's first track; the expected positions do not
        // depend on it.
        ASSERT_TRUE(read_toc(toc, test::make_cd_image(dir, "disc", r.tracks, r.lead_out, r.first_number)));
        EXPECT_EQ(positions(toc), r.expected);
    }
}

TEST(DiscToc, LateFirstTrackCountsItsWholeStartOutOfTheLength) {
    // Starts at 60 s and 300 s: digit sums 6 and 3, checksum 9; length
    // 540 - 60 = 480 (0x1e0), not 540 - 0; 2 tracks.
    const table_of_contents toc = {{1, 0, 0}, {5, 0, 40}, {9, 0, 0}};
    EXPECT_EQ(compute_disc_id(toc), 0x0901e002u);
    EXPECT_EQ(compute_disc_id({{0, 2, 0}, {3, 10, 20}, {7, 45, 0}, {11, 45, 11}}), 0x1b02bf03u);
    // An empty table gives id 0.
    EXPECT_EQ(compute_disc_id({}), 0u);
}

TEST(DiscToc, DiscWithoutAudioOrDriveGivesNoId) {
    test::temp_folder dir;
    // A single data track leaves no audio track to identify.
    const std::string data_only = test::make_cd_image(dir, "data", {{"0:02:00", false}}, "30:00:00");
    for (const std::string& drive : {data_only, dir.path("missing.cue"), dir.path("not-a-device")}) {
        SCOPED_TRACE(drive);
        // The table starts non-empty to show that a failed read clears it, while a failed
        // get_disc_id leaves the id untouched.
        table_of_contents toc = {{1, 2, 3}};
        EXPECT_FALSE(read_toc(toc, drive));
        EXPECT_TRUE(toc.empty());
        disc_id id = 1234;
        EXPECT_FALSE(get_disc_id(id, drive));
        EXPECT_EQ(id, 1234u);
    }
}

}  // namespace
}  // namespace qs
