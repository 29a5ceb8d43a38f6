#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "base/files.h"
#include "playback/vlc_output.h"
#include "support/temp_folder.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

// Writes the text into a pipe from another thread (so that more than a
// pipe holds can go through) and copies it as VLC's output is copied.
void copy_through_pipe(const std::string& text, const std::string& path, int64_t limit) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    std::thread writer([&] {
        write_whole(ends[1], text);
        ::close(ends[1]);
    });
    copy_vlc_output(ends[0], path, limit);
    writer.join();
}

// VLC writes for as long as it runs: its lines land whole in a file that
// starts again past its limit, the one before kept beside it.
TEST(VlcOutput, LinesLandWholeInAFileOfBoundedSize) {
    test::temp_folder folder;
    const std::string path = folder.path("vlc.log");
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "[0000] main filter error: Failed to create video converter " + std::to_string(i) + "\n";
    text += std::string(5000, 'x');  // a last line without its end, longer than any
    copy_through_pipe(text, path, 16 * 1024);

    const std::string now = test::temp_folder::read(path), before = test::temp_folder::read(path + ".1");
    // Past the limit by a line at most, the longest a cut piece of 4 to 8 KB.
    EXPECT_LE(now.size(), 16u * 1024 + 8192);
    EXPECT_GT(before.size(), 16u * 1024);
    EXPECT_LE(before.size(), 16u * 1024 + 8192);
    const std::string last = before + now;
    EXPECT_TRUE(last.ends_with("x\n"));
    EXPECT_EQ(std::count(last.begin(), last.end(), 'x'), 5000);
    EXPECT_LT(last.size() - 1 - last.rfind('\n', last.size() - 2), 5000u) << "the endless line is cut";
    for (size_t at = 0; (at = last.find("converter ", at)) != std::string::npos; at += 10)
        EXPECT_EQ(last.find('\n', at), last.find_first_not_of("0123456789", at + 10)) << "a line cut short";
}

// Without a file to write to, VLC's output is still read to its end, so that
// VLC never waits on a full pipe.
TEST(VlcOutput, IsReadToItsEndWhenNoFileCanBeWritten) {
    test::temp_folder folder;
    copy_through_pipe(std::string(1024 * 1024, 'y'), folder.path("missing/vlc.log"), 4096);
    EXPECT_FALSE(fs::exists(folder.path("missing")));
}

}  // namespace
}  // namespace qs
