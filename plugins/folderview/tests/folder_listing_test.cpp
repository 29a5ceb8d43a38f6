// The listing step of DirList on a large folder, its folder reads and status
// calls counted: this binary is linked with its calls to opendir, stat, lstat
// and fstatat going through the counting wrappers below.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "folder_listing.h"
#include "support/current_folder.h"
#include "support/temp_folder.h"

namespace {
// Set before the listing, read after it: the folder listed, and its reads.
std::string listed_folder;
std::atomic<int> folder_reads{0};
std::atomic<int> status_calls{0};
}  // namespace

extern "C" {
DIR* __real_opendir(const char* path);
DIR* __wrap_opendir(const char* path) {
    // Others are read too (the drives' labels).
    if (path == listed_folder) ++folder_reads;
    return __real_opendir(path);
}
int __real_stat(const char* path, struct stat* status);
int __real_lstat(const char* path, struct stat* status);
int __real_fstatat(int folder, const char* path, struct stat* status, int flags);
int __wrap_stat(const char* path, struct stat* status) {
    ++status_calls;
    return __real_stat(path, status);
}
int __wrap_lstat(const char* path, struct stat* status) {
    ++status_calls;
    return __real_lstat(path, status);
}
int __wrap_fstatat(int folder, const char* path, struct stat* status, int flags) {
    ++status_calls;
    return __real_fstatat(folder, path, status, flags);
}
}

namespace qs::folderview {
namespace {

std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// A 50 000-file folder cost 100 024 status calls: read once for its folders,
// again for its files, every entry examined each time.
TEST(FolderListing, ReadsTheFolderOnceAndExaminesEachEntryAtMostOnce) {
    test::temp_folder dir;
    test::scoped_current_folder inside(dir.path());
    for (int i = 0; i < 600; ++i) dir.write(numbered("media/f%03d.avi", i), "x");
    for (int i = 0; i < 200; ++i) dir.make_dir(numbered("media/d%03d", i));
    for (int i = 0; i < 100; ++i) dir.symlink(numbered("media/l%03d.avi", i), numbered("f%03d.avi", i));
    for (int i = 0; i < 50; ++i) dir.symlink(numbered("media/ld%03d", i), numbered("d%03d", i));
    dir.symlink("media/gone.avi", "nowhere.avi");
    dir.write("media/.hidden.avi", "x");
    const int entries = 600 + 200 + 100 + 50 + 1 + 1 + 1;  // with ".." and the two left out

    listed_folder = dir.path("media/");
    folder_reads = 0;
    status_calls = 0;
    folder_listing listing = read_folder_listing(dir.path("media"), true);
    EXPECT_EQ(folder_reads, 1);
    EXPECT_LE(status_calls, entries);

    ASSERT_EQ(listing.entries.size(), 1u + 250 + 700);
    EXPECT_EQ(listing.entries[0].name, "../");
    // Folders, the links to folders among them, then files; each sorted.
    EXPECT_EQ(listing.entries[1].name, "d000/");
    EXPECT_EQ(listing.entries[200].name, "d199/");
    EXPECT_EQ(listing.entries[201].name, "ld000/");
    EXPECT_EQ(listing.entries[201].type, path_folder);
    EXPECT_EQ(listing.entries[251].name, "f000.avi");
    EXPECT_EQ(listing.entries[851].name, "l000.avi");
    EXPECT_EQ(listing.entries[851].type, path_file);
    EXPECT_EQ(listing.entries.back().name, "l099.avi");
}

}  // namespace
}  // namespace qs::folderview
