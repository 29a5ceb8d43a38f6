// What the program start does with a settings file it cannot use: it never
// loses one, never replaces one it cannot read, and a folder in its place or
// a file it cannot read is a start-up error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/staged_program.h"

namespace qs::test {
namespace {

std::string log_of(const staged_program& program) { return temp_folder::read(program.folder.path("Quillstream.log")); }

TEST(SettingsFileAtStart, FolderInPlaceOfTheFileEndsTheStartWithCode2) {
    staged_program program;
    program.folder.make_dir("Quillstream.xml");
    EXPECT_EQ(program.run_until_exit(), 2);
    EXPECT_NE(log_of(program).find(": FATAL: Settings file Quillstream.xml is not a file\r\n"), std::string::npos)
        << log_of(program);
}

// The start writes VLC's new password: a truncated file used to be replaced
// by one holding only that, every other setting lost without a word.
TEST(SettingsFileAtStart, MalformedFileIsKeptAndLoggedBeforeThePasswordReplacesIt) {
    staged_program program;
    const std::string truncated = "<Quillstream><VLC><Path>/opt/vlc/vlc</Path><Options>--x";
    program.folder.write("Quillstream.xml", truncated);
    std::string leftover = program.folder.write("Quillstream.xml.tmp.Ab12Cd", "<Quillstream><VLC><HttpPassword>old");
    std::string bookmarks_leftover = program.folder.write("bookmarks.xml.tmp.Ef34Gh", "<Quillstream><Bookmark>");
    ASSERT_TRUE(program.start());
    program.stop();

    std::string kept;
    for (const auto& entry : std::filesystem::directory_iterator(program.folder.path()))
        if (entry.path().filename().string().rfind("Quillstream.xml.bad-", 0) == 0) kept = entry.path().filename();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(temp_folder::read(program.folder.path(kept)), truncated);
    std::string log = log_of(program);
    EXPECT_NE(log.find("n'est pas lisible comme XML"), std::string::npos) << log;
    EXPECT_NE(log.find("il est conservé sous " + kept), std::string::npos) << log;
    EXPECT_NE(temp_folder::read(program.folder.path("Quillstream.xml")).find("<HttpPassword>"), std::string::npos);

    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_NE(log.find("Fichier temporaire Quillstream.xml.tmp.Ab12Cd laissé"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(bookmarks_leftover));
}

// Served with the defaults, the server would let no box in and use none of
// the user's choices: the start ends, says why, and leaves the file alone.
TEST(SettingsFileAtStart, UnreadableFileEndsTheStartAndIsLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    staged_program program;
    const std::string settings = "<Quillstream><Settings><StartVLCOnStart>0</StartVLCOnStart></Settings></Quillstream>";
    std::string path = program.folder.write("Quillstream.xml", settings);
    ::chmod(path.c_str(), 0);
    EXPECT_EQ(program.run_until_exit(), 2);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(temp_folder::read(path), settings);
    EXPECT_NE(log_of(program).find(": FATAL: Settings file Quillstream.xml cannot be read\r\n"), std::string::npos)
        << log_of(program);
}

}  // namespace
}  // namespace qs::test
