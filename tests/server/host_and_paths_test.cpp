// What the start sequence needs from the platform: the host name of the
// error-page footer and the document root check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "base/paths.h"
#include "platform/host_name.h"
#include "support/temp_folder.h"

namespace qs {
namespace {

// get_host_name is expected to give the first 15 characters of the name read from /proc, and the
// same value on every call; substr keeps a shorter name whole.
TEST(HostName, IsTheKernelsNameCutTo15Characters) {
    std::ifstream file("/proc/sys/kernel/hostname");
    std::string name;
    std::getline(file, name);
    EXPECT_EQ(get_host_name(), name.substr(0, 15));
    EXPECT_EQ(get_host_name(), get_host_name());
}

TEST(Paths, ClassifyPathKindsWithTrailingSlashesIgnored) {
    test::temp_folder dir;
    std::string file = dir.write("a.txt", "x");
    // A named pipe is neither a file nor a folder, so classify_path must report it as path_other.
    mkfifo(dir.path("pipe").c_str(), 0600);
    EXPECT_EQ(classify_path("/"), path_folder);
    EXPECT_EQ(classify_path("//"), path_folder);
    EXPECT_EQ(classify_path(dir.path()), path_folder);
    EXPECT_EQ(classify_path(dir.path() + "/"), path_folder);
    EXPECT_EQ(classify_path(file), path_file);
    // A trailing slash after a plain file is ignored, so it still classifies as a file rather than
    // as missing.
    EXPECT_EQ(classify_path(file + "/"), path_file);
    EXPECT_EQ(classify_path(dir.path("pipe")), path_other);
    EXPECT_EQ(classify_path(dir.path("missing")), path_missing);
    EXPECT_EQ(classify_path(""), path_missing);
}

TEST(Paths, FullPathResolvesDotsAgainstTheCurrentFolder) {
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    std::string here = cwd;
    // When the current folder is the root, "." resolves to "/" and not to an empty string.
    EXPECT_EQ(get_full_path("."), here == "/" ? "/" : here);
    // With the current folder at /home/u, "./" drops out and "b/.." cancels, giving /home/u/a/c;
    // at the root the prefix is empty, so the result is "/a/c" and not "//a/c".
    EXPECT_EQ(get_full_path("a/./b/../c"), (here == "/" ? "" : here) + "/a/c");
    EXPECT_EQ(get_full_path("/x//y/"), "/x/y/");
    EXPECT_EQ(get_full_path("/../.."), "/");
    // A 5001-character path is expected to yield the empty string.
    EXPECT_EQ(get_full_path("/" + std::string(5000, 'n')), "");
}

}  // namespace
}  // namespace qs
