// File and folder helpers on real temporary folders.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/files.h"
#include "platform/drives.h"
#include "platform/run_program.h"
#include "platform/special_folders.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

using qs::test::scoped_env;
using qs::test::temp_folder;

namespace {

// Keeps only the names of a listing, in order, so whole listings compare as string vectors.
std::vector<std::string> names(const qs::dir_list& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) out.push_back(entry.name);
    return out;
}

}  // namespace

// The extension comes from the last path component only and keeps its dot. A trailing dot gives
// "", and a leading-dot name such as ".profile" is its own extension.
TEST(FileExtension, LastSegmentOnlyWithItsDot) {
    struct { const char* path; const char* extension; } cases[] = {
        {"film.avi", ".avi"},  {"a.tar.gz", ".gz"}, {"dir.d/file", ""}, {"name.", ""},
        {".profile", ".profile"}, {"noext", ""},   {"", ""},            {"/a/b.c/.x", ".x"},
    };
    for (const auto& c : cases) EXPECT_EQ(qs::get_file_extension(c.path), c.extension) << c.path;
    // The _lower variant lowercases the result. Playlist and exe checks ignore case, but ".m3u8"
    // is not taken as a playlist.
    EXPECT_EQ(qs::get_file_extension_lower("/Films/CLIP.AVI"), ".avi");
    EXPECT_TRUE(qs::is_playlist_file("list.M3U"));
    EXPECT_FALSE(qs::is_playlist_file("list.m3u8"));
    EXPECT_TRUE(qs::is_exe_file("setup.EXE"));
}

// Trailing slashes, doubled ones too, are skipped before the last component is taken. The root
// alone gives "".
TEST(PathText, LastComponentAndTrailingSlash) {
    EXPECT_EQ(qs::get_last_path_component("/media/Films/"), "Films");
    EXPECT_EQ(qs::get_last_path_component("Films"), "Films");
    EXPECT_EQ(qs::get_last_path_component("/a/b//"), "b");
    EXPECT_EQ(qs::get_last_path_component("/"), "");
    // ensure_trailing_slash treats either slash kind as already present and turns an empty string
    // into "/".
    struct { std::string in, out; } cases[] = {{"a/", "a/"}, {"a\\", "a\\"}, {"a", "a/"}, {"", "/"}};
    for (auto c : cases) {
        qs::ensure_trailing_slash(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

// The fixture folder holds files differing only in case, a hidden file, folders including a hidden
// one, a dangling link, a link to a folder and a FIFO, so each listing test meets every kind of
// entry.
class ListDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("b.avi", "b");
        dir.write("A.mp3", "A");
        dir.write("a.mp3", "a");
        dir.write(".hidden", "h");
        dir.make_dir("Sub");
        dir.make_dir("alpha");
        dir.make_dir(".git");
        dir.symlink("dangling", dir.path("nowhere"));
        dir.symlink("linked", dir.path("alpha"));
        // mkfifo makes an entry that is neither file nor folder; the listing reports it as
        // path_other.
        ASSERT_EQ(::mkfifo(dir.path("pipe").c_str(), 0600), 0);
    }
    temp_folder dir;
};

// Files only, hidden ones excluded. Names sort without regard to case, yet "A.mp3" and "a.mp3"
// both stay. Neither link appears, and the FIFO is listed as path_other.
TEST_F(ListDirectory, FilesSortedWithoutCaseKeepingBothCases) {
    qs::dir_list list;
    qs::list_directory(list, dir.path() + "/", false, false);
    EXPECT_EQ(names(list), (std::vector<std::string>{"A.mp3", "a.mp3", "b.avi", "pipe"}));
    EXPECT_EQ(list[0].type, qs::path_file);
    EXPECT_EQ(list[3].type, qs::path_other);
}

// Listing the same folder twice into one list adds nothing the second time, because each identical
// name is already present.
TEST_F(ListDirectory, HiddenOnlyWhenAskedAndNoExactDuplicates) {
    qs::dir_list list;
    qs::list_directory(list, dir.path() + "/", false, true);
    qs::list_directory(list, dir.path() + "/", false, true);
    EXPECT_EQ(names(list), (std::vector<std::string>{".hidden", "A.mp3", "a.mp3", "b.avi", "pipe"}));
}

// The second call merges its names into the already sorted list instead of appending them.
TEST_F(ListDirectory, SecondFolderMergesAfterTheNamesAlreadyListed) {
    temp_folder other;
    for (const char* name : {"a.mp3", "c.avi", "B.avi"}) other.write(name, "x");
    qs::dir_list list;
    qs::list_directory(list, other.path() + "/", false, false);
    qs::list_directory(list, dir.path() + "/", false, false);
    // Among names equal but for case, the earlier folder's come first; the
    // same name again (a.mp3) is not added twice.
    EXPECT_EQ(names(list), (std::vector<std::string>{"a.mp3", "A.mp3", "B.avi", "b.avi", "c.avi", "pipe"}));
}

// The listing of a large folder is the one that adding its entries one at a
// time, in the folder's own order, would give.
TEST(ListLargeFolder, SameOrderAsAddingEntryByEntry) {
    // There are 1500 names, three case variants per number (i=0 "Film 0000.avi", i=1 "film
    // 0000.AVI", i=2 "FILM 0000.avi"). Many neighbours therefore compare equal without case, and
    // their order depends on insertion order. Adding entries one at a time in readdir order is the
    // reference the listing must match.
    temp_folder big;
    for (int i = 0; i < 1500; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, i % 3 == 0 ? "Film %04d.avi" : i % 3 == 1 ? "film %04d.AVI" : "FILM %04d.avi",
                      i / 3);
        big.write(name, "x");
    }
    qs::dir_list listed;
    qs::list_directory(listed, big.path() + "/", false, false);

    qs::dir_list expected;
    DIR* folder = ::opendir(big.path().c_str());
    ASSERT_NE(folder, nullptr);
    // Names starting with '.' are skipped to match a listing without hidden entries; this also
    // drops "." and "..".
    while (const dirent* found = ::readdir(folder))
        if (found->d_name[0] != '.') qs::add_dir_entry(expected, qs::dir_entry(found->d_name, qs::path_file));
    ::closedir(folder);
    ASSERT_EQ(listed.size(), 1500u);
    EXPECT_EQ(names(listed), names(expected));
}

// In a folder listing each name ends in '/', and "../" is included but "./" never is. The link to
// a folder counts as a folder, while ".git" is left out because hidden entries were not asked for.
TEST_F(ListDirectory, FoldersEndInSlashWithParentButNeverDot) {
    qs::dir_list list;
    qs::list_directory(list, dir.path() + "/", true, false);
    EXPECT_EQ(names(list), (std::vector<std::string>{"../", "alpha/", "linked/", "Sub/"}));
    for (const auto& entry : list) EXPECT_EQ(entry.type, qs::path_folder);
}

// A folder that cannot be opened leaves the list empty, with no error.
TEST_F(ListDirectory, UnreadableFolderAddsNothing) {
    qs::dir_list list;
    qs::list_directory(list, dir.path("missing/"), false, true);
    EXPECT_TRUE(list.empty());
}

// A missing file gives -1 for both its size and its time.
TEST(FileStatus, SizeAndTimeOfRealFiles) {
    temp_folder dir;
    std::string file = dir.write("f.bin", "0123456789");
    EXPECT_EQ(qs::query_file_size(file), 10);
    EXPECT_EQ(qs::query_file_size(dir.path("missing")), -1);
    EXPECT_EQ(qs::get_file_time(dir.path("missing")), -1);

    // utimes sets the access time, then the modification time; the latter carries 750000 µs that
    // get_file_time must drop. The expected value counts milliseconds from qs::unix_epoch, so
    // 1000000000 s becomes 1000000000000.
    timeval times[2] = {{1000000000, 0}, {1000000000, 750000}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
    // Whole seconds: the fraction would make a file look newer than its own Last-Modified.
    EXPECT_EQ(qs::get_file_time(file), qs::unix_epoch + 1000000000LL * 1000);

    // Sizes beyond 32 bits.
    std::string big = dir.path("big");
    // truncate makes the file 5000000000 bytes long without writing its content, above 2^32
    // (4294967296).
    ASSERT_EQ(::truncate(dir.write("big", "").c_str(), 5000000000LL), 0);
    EXPECT_EQ(qs::query_file_size(big), 5000000000LL);
}

// The temp folder is TMPDIR plus "quillstream-<euid>/". It must be a real folder (lstat, so not a
// link) with mode 0700, owned by the effective user, and give the same path on repeated calls.
TEST(TempDir, PrivateFolderOfThisUser) {
    temp_folder base;
    scoped_env tmpdir("TMPDIR", base.path());
    std::string temp = qs::get_temp_dir();
    EXPECT_EQ(temp, base.path() + "/quillstream-" + std::to_string(::geteuid()) + "/");
    struct stat status;
    ASSERT_EQ(::lstat(temp.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(qs::get_temp_dir(), temp);  // the same on every call
}

// A folder of ours already at that name with mode 0777 is reused, and its mode is cut back to
// 0700.
TEST(TempDir, OpenedFolderOfOursIsClosedAgain) {
    temp_folder base;
    scoped_env tmpdir("TMPDIR", base.path());
    std::string name = base.path("quillstream-" + std::to_string(::geteuid()));
    ASSERT_EQ(::mkdir(name.c_str(), 0777), 0);
    ::chmod(name.c_str(), 0777);
    EXPECT_EQ(qs::get_temp_dir(), name + "/");
    struct stat status;
    ASSERT_EQ(::stat(name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// A symlink placed at the expected name is not used. Another name under the same base is chosen
// instead, again a real folder of mode 0700.
TEST(TempDir, PlantedLinkIsNeverUsed) {
    temp_folder base;
    scoped_env tmpdir("TMPDIR", base.path());
    std::string elsewhere = base.make_dir("attacker");
    std::string name = base.symlink("quillstream-" + std::to_string(::geteuid()), elsewhere);
    std::string temp = qs::get_temp_dir();
    EXPECT_NE(temp, name + "/");
    EXPECT_NE(temp.find(base.path() + "/quillstream-"), std::string::npos);
    struct stat status;
    ASSERT_EQ(::lstat(temp.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// This runs only as root, whose uid 0 gives "quillstream-0". Handing that folder to uid 65534 must
// make get_temp_dir pick another path.
TEST(TempDir, FolderOfAnotherUserIsNeverUsed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    temp_folder base;
    scoped_env tmpdir("TMPDIR", base.path());
    std::string name = base.make_dir("quillstream-0");
    ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
    ::chmod(name.c_str(), 0700);
    EXPECT_NE(qs::get_temp_dir(), name + "/");
}

// In user-dirs.dirs, $HOME is expanded, a backslash-escaped quote is kept and a trailing slash is
// dropped. A folder equal to $HOME counts as disabled and gives "". "AppData" maps to
// XDG_CONFIG_HOME.
TEST(ShellFolder, ReadsXdgUserFolders) {
    temp_folder home;
    scoped_env home_env("HOME", home.path());
    scoped_env config("XDG_CONFIG_HOME", home.path(".config"));
    home.write(".config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\n"
               "XDG_MUSIC_DIR=\"$HOME/Musique\"\n"
               "XDG_VIDEOS_DIR=\"/srv/Vid\\\"eos/\"\n"
               "XDG_PICTURES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(qs::get_shell_folder("My Music"), home.path("Musique"));
    EXPECT_EQ(qs::get_shell_folder("My Video"), "/srv/Vid\"eos");
    EXPECT_EQ(qs::get_shell_folder("My Pictures"), "");  // set to $HOME: disabled
    EXPECT_EQ(qs::get_shell_folder("Personal"), "");     // not named
    EXPECT_EQ(qs::get_shell_folder("Unknown"), "");
    EXPECT_EQ(qs::get_shell_folder("AppData"), home.path(".config"));
}

// The call returns 0 when nothing could be started: a missing path, with either flag combination,
// or a folder.
TEST(RunProgram, MissingProgramStartsNothing) {
    EXPECT_EQ(qs::run_program("/nonexistent/program", {}, false, false), 0);
    EXPECT_EQ(qs::run_program("/nonexistent/program", {}, true, true), 0);
    EXPECT_EQ(qs::run_program("/tmp", {}, false, true), 0);  // a folder
}

// The script writes each argument in brackets to $OUT. Spaces, ';' and "$HOME" must arrive
// literally, and the file a shell would have created must never appear.
TEST(RunProgram, ArgumentsReachTheProgramUnchangedWithoutAShell) {
    temp_folder dir;
    std::string script = dir.write("echo.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$OUT\"\n");
    ::chmod(script.c_str(), 0755);
    scoped_env out("OUT", dir.path("out.txt"));
    std::string pwned = dir.path("pwned");
    // With both flags true the call has finished by the time it returns 0, since out.txt is read
    // right after. With both false it returns the child's pid, which is reaped before the output
    // is read.
    EXPECT_EQ(qs::run_program(script, {"a b", "; touch " + pwned, "$HOME"}, true, true), 0);
    EXPECT_EQ(temp_folder::read(dir.path("out.txt")),
              "[a b]\n[; touch " + pwned + "]\n[$HOME]\n");
    EXPECT_NE(::access(pwned.c_str(), F_OK), 0);

    pid_t pid = qs::run_program(script, {"later"}, false, false);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(temp_folder::read(dir.path("out.txt")), "[later]\n");
}

// drive_name takes the last folder of the mount root, ignoring a trailing slash and keeping
// spaces. "/" names itself.
TEST(Drives, NameIsTheMountPointsLastFolder) {
    const struct {
        const char* root;
        const char* name;
    } cases[] = {{"/", "/"}, {"/media/usb/", "usb"}, {"/media/anne/My Passport/", "My Passport"}, {"/mnt/nas", "nas"}};
    for (const auto& c : cases) EXPECT_EQ(qs::drive_name({c.root, "", "", ""}), c.name) << c.root;
}

// Every /dev mount listed in /proc/self/mounts must be a drive root, with or without a trailing
// slash. Points containing a backslash are skipped because that file writes special characters as
// octal escapes. A temporary folder is not a root, every root ends in '/', and no drive has type
// proc.
TEST(Drives, RootFirstAndEveryMountedBlockDevice) {
    auto drives = qs::list_drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives[0].root, "/");
    EXPECT_TRUE(qs::is_drive_root("/"));
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, rest;
    while (mounts >> device >> point && std::getline(mounts, rest)) {
        if (device.rfind("/dev/", 0) != 0 || point == "/" || point.find('\\') != std::string::npos)
            continue;
        EXPECT_TRUE(qs::is_drive_root(point)) << point;
        EXPECT_TRUE(qs::is_drive_root(point + "/")) << point;
    }
    temp_folder dir;
    EXPECT_FALSE(qs::is_drive_root(dir.path()));
    for (const auto& drive : drives) {
        EXPECT_EQ(drive.root.back(), '/');
        EXPECT_NE(drive.type, "proc");
    }
}

// An optical drive is named like the drive list names its volume when one is
// mounted from it (through a link to the device too); an audio CD never is,
// and its drive is named by its device.
TEST(Drives, OpticalDriveIsNamedByItsMountedVolumeElseByItsDevice) {
    // A plain file and a symlink to it stand in for the device. optical_drive_name follows the
    // link to match the mounted entry and names the drive after its mount point's last folder.
    // When no drive lists that device, it falls back to the path it was given.
    temp_folder dir;
    std::string device = dir.write("sr0", "");
    std::string link = dir.symlink("cdrom", device);
    std::vector<qs::drive_info> drives = {{"/", "/dev/sda1", "ext4", ""},
                                          {"/media/cdrom0/", device, "iso9660", "DISQUE"}};
    EXPECT_EQ(qs::optical_drive_name(device, drives), "cdrom0");
    EXPECT_EQ(qs::optical_drive_name(link, drives), "cdrom0");
    EXPECT_EQ(qs::optical_drive_name(dir.path("sr1"), drives), dir.path("sr1"));
    EXPECT_EQ(qs::optical_drive_name(device, {}), device);
}
