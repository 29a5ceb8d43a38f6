/*
 * Tests the settings file as read and written through read_setting, write_setting and
 * read_setting_elements, plus the replace_file, leftover clean-up and file_write_lock calls that
 * writing relies on. Each fixture test works on Quillstream.xml in a fresh temporary folder and
 * compares the exact bytes written, the file mode and the folder's entries. Together the tests pin
 * down what is kept across a rewrite: declaration, comments, other sections, duplicates and 8-bit
 * text. They also cover which bad states refuse a write, and that concurrent writers and readers
 * neither lose keys nor see a partial file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"
#include "util/atomic_file.h"
#include "util/settings.h"

namespace qs {
namespace {

// Every read passes "default" as fallback, so a test can tell a stored value from a key that was
// not found or was treated as missing.
class SettingsFile : public ::testing::Test {
protected:
    std::string write(const std::string& content) { return dir.write("Quillstream.xml", content); }
    std::string content() const { return test::temp_folder::read(file); }
    std::string read(const std::string& section, const std::string& key) const {
        return read_setting(file, section, key, "default");
    }
    // Masking with 07777 keeps the special bits too, so a stray setuid or sticky bit would fail
    // the 0600 checks; a failed stat gives 0, which never matches.
    mode_t mode() const {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    // Lists every entry whose name does not start with a dot; the tests compare it with the file
    // and its lock to prove no temporary or backup file remains.
    std::set<std::string> folder_entries() const {
        std::set<std::string> names;
        DIR* d = ::opendir(dir.path().c_str());
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.insert(e->d_name);
        ::closedir(d);
        return names;
    }

    test::temp_folder dir;
    // Built from dir in the member initializer, which works because dir is declared first and so
    // constructed before file.
    std::string file = dir.path("Quillstream.xml");
};

TEST_F(SettingsFile, MissingFileReadsDefaultsAndFirstWriteCreatesAPrivateFile) {
    EXPECT_EQ(read("Settings", "StartVLCOnStart"), "default");
    setting_element_list list;
    read_setting_elements(file, "Extensions", "Video", list);
    EXPECT_TRUE(list.empty());

    write_setting(file, "Settings", "StartVLCOnStart", "1");
    // Output layout is fixed: four spaces per nesting level, one element per line, and a final
    // newline.
    EXPECT_EQ(content(),
              "<Quillstream>\n"
              "    <Settings>\n"
              "        <StartVLCOnStart>1</StartVLCOnStart>\n"
              "    </Settings>\n"
              "</Quillstream>\n");
    // No mode is passed to write_setting, yet a created file is private.
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(read("Settings", "StartVLCOnStart"), "1");
    // Only the file and its lock file: no temporary file is left behind.
    EXPECT_EQ(folder_entries(), (std::set<std::string>{"Quillstream.xml", "Quillstream.xml.lock"}));
}

TEST_F(SettingsFile, ExistingFileKeepsEverythingElseAndBecomesPrivate) {
    write("<?xml version=\"1.0\" ?>\n<!-- kept -->\n<Quillstream>\n"
          "  <VLC><Path>/usr/bin/vlc</Path><Options>--a  --b</Options></VLC>\n"
          "  <Settings><ReuseVLC>0</ReuseVLC></Settings>\n</Quillstream>\n");
    ::chmod(file.c_str(), 0644);
    write_setting(file, "Settings", "ReuseVLC", "1");
    write_setting(file, "Settings", "OpticalOutput", "0");
    write_setting(file, "DVD", "Language", "Français");
    // The declaration and comment survive, existing elements are reindented, a new key goes at the
    // end of its section and a new section at the end of the root.
    EXPECT_EQ(content(),
              "<?xml version=\"1.0\" ?>\n"
              "<!-- kept -->\n"
              "<Quillstream>\n"
              "    <VLC>\n"
              "        <Path>/usr/bin/vlc</Path>\n"
              "        <Options>--a  --b</Options>\n"
              "    </VLC>\n"
              "    <Settings>\n"
              "        <ReuseVLC>1</ReuseVLC>\n"
              "        <OpticalOutput>0</OpticalOutput>\n"
              "    </Settings>\n"
              "    <DVD>\n"
              "        <Language>Français</Language>\n"
              "    </DVD>\n"
              "</Quillstream>\n");
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(read("VLC", "Options"), "--a  --b");
    EXPECT_EQ(read("DVD", "Language"), "Français");
}

TEST_F(SettingsFile, ValuesAreExactBytes) {
    write("<Quillstream><S><A> 1</A><B>true</B><C>a &amp; &lt;b&gt;</C><D>x\n  y </D></S>"
          "</Quillstream>");
    // Values come back unescaped and untrimmed: leading spaces, inner newlines and trailing spaces
    // are all part of the value.
    EXPECT_EQ(read("S", "A"), " 1");
    EXPECT_EQ(read("S", "B"), "true");
    EXPECT_EQ(read("S", "C"), "a & <b>");
    EXPECT_EQ(read("S", "D"), "x\n  y ");
    EXPECT_EQ(read("s", "a"), "default");  // names compare with case
    write_setting(file, "S", "E", "<&> \"q\"  ");
    EXPECT_EQ(read("S", "E"), "<&> \"q\"  ");
    EXPECT_EQ(read("S", "A"), " 1");
}

// A file written on Windows holds its 8-bit code page: read as such, and
// written back in UTF-8 under a declaration that says so, nothing lost.
TEST_F(SettingsFile, EightBitTextIsReadAsWindows1252AndWrittenBackInUtf8) {
    // The literal is split after \xE7 so the hex escape does not swallow the following "a"; the
    // CRLF line ends are not carried into the rewritten file.
    write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<Quillstream><DVD><Language>Fran\xE7" "ais</Language>"
          "<Note>\x80 \x81 caf\xC3\xA9</Note></DVD></Quillstream>\r\n");
    EXPECT_EQ(read("DVD", "Language"), "Français");
    // UTF-8 already in the file stays as it is; the byte the code page leaves
    // undefined becomes the control character of its number.
    EXPECT_EQ(read("DVD", "Note"), "€ \xC2\x81 café");
    ASSERT_TRUE(write_setting(file, "DVD", "VTS", "2"));
    EXPECT_EQ(content(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Quillstream>\n    <DVD>\n"
                         "        <Language>Français</Language>\n        <Note>€ \xC2\x81 café</Note>\n"
                         "        <VTS>2</VTS>\n    </DVD>\n</Quillstream>\n");
}

// A truncated file used to vanish at the next write, every setting with it:
// it is now kept beside the new one, private (it may hold VLC's password).
TEST_F(SettingsFile, MalformedFileIsKeptBesideThenReplacedByTheKeyWritten) {
    // A truncated document, an empty file and plain text: each reads as defaults and each is
    // replaced by a file holding only the key written.
    const std::set<std::string> broken = {"<Quillstream><Settings><A>1</A></Settings>", "", "not xml at all"};
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        write(text);
        EXPECT_EQ(read("Settings", "A"), "default");
        EXPECT_TRUE(write_setting(file, "VLC", "Loop", "0"));
        EXPECT_EQ(content(), "<Quillstream>\n    <VLC>\n        <Loop>0</Loop>\n    </VLC>\n"
                             "</Quillstream>\n");
    }
    // One copy each, even within one second.
    std::set<std::string> kept;
    // Only names starting with "Quillstream.xml.bad-" are collected; equality with the three
    // broken texts proves three separate copies, none overwriting another.
    for (const std::string& name : folder_entries()) {
        if (name.rfind("Quillstream.xml.bad-", 0) != 0) continue;
        kept.insert(test::temp_folder::read(dir.path(name)));
        struct stat info {};
        ::stat(dir.path(name).c_str(), &info);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    EXPECT_EQ(kept, broken);
}

// A folder where the file should be used to end the program with bad_alloc.
TEST_F(SettingsFile, PathThatIsAFolderReadsDefaultsAndIsNeverWritten) {
    // A non-empty child folder makes the path a directory that a careless write could not simply
    // replace.
    dir.make_dir("Quillstream.xml/inner");
    EXPECT_EQ(inspect_settings_file(file), settings_file_state::not_a_file);
    EXPECT_EQ(read("Settings", "A"), "default");
    setting_element_list list;
    read_setting_elements(file, "Extensions", "Video", list);
    EXPECT_TRUE(list.empty());
    // Writing refuses outright and leaves the folder and its contents in place.
    EXPECT_FALSE(write_setting(file, "Settings", "A", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("Quillstream.xml/inner")));
}

TEST_F(SettingsFile, EmptyValueReadsAsDefault) {
    // An empty value is stored as an element, but reading treats empty text like a missing key.
    write_setting(file, "VLC", "Options", "");
    EXPECT_EQ(read("VLC", "Options"), "default");
    write_setting(file, "VLC", "Options", "--x");
    write_setting(file, "VLC", "Options", "");
    EXPECT_EQ(read("VLC", "Options"), "default");
    write_setting(file, "VLC", "Options", "--y");
    EXPECT_EQ(read("VLC", "Options"), "--y");
}

TEST_F(SettingsFile, KeyWithAChildElementReadsDefaultAndWriteReplacesTheChild) {
    write("<Quillstream><S><K><child>1</child></K></S></Quillstream>");
    // An element whose content is a child element has no text of its own, so it reads as missing;
    // writing replaces the children with the text.
    EXPECT_EQ(read("S", "K"), "default");
    write_setting(file, "S", "K", "2");
    EXPECT_EQ(read("S", "K"), "2");
    EXPECT_EQ(content().find("child"), std::string::npos);
}

// Reads require the expected root name, writes do not: values written under a foreign root still
// read as default afterwards.
TEST_F(SettingsFile, ForeignRootReadsDefaultsButIsWrittenInto) {
    write("<Other><S><K>1</K></S></Other>");
    EXPECT_EQ(read("S", "K"), "default");
    setting_element_list list;
    read_setting_elements(file, "S", "K", list);
    EXPECT_TRUE(list.empty());
    write_setting(file, "S", "K", "2");
    write_setting(file, "T", "K", "3");
    EXPECT_EQ(content(), "<Other>\n    <S>\n        <K>2</K>\n    </S>\n    <T>\n        <K>3</K>\n"
                         "    </T>\n</Other>\n");
    EXPECT_EQ(read("S", "K"), "default");
}

TEST_F(SettingsFile, DuplicateSectionsAndKeysAreSearchedInOrder) {
    write("<Quillstream><Settings><A>1</A><B/><B>b2</B></Settings>"
          "<Settings><C>3</C><A>ignored</A></Settings></Quillstream>");
    EXPECT_EQ(read("Settings", "A"), "1");
    // The empty <B/> is passed over and the later <B> in the same section answers.
    EXPECT_EQ(read("Settings", "B"), "b2");  // an empty key leads to the next one
    EXPECT_EQ(read("Settings", "C"), "3");   // found in the second section
    // The key was found only in the second section, yet the write appends it to the first, where
    // the next read then finds "4" before the old "3".
    write_setting(file, "Settings", "C", "4");  // goes into the first section
    EXPECT_EQ(content(),
              "<Quillstream>\n    <Settings>\n        <A>1</A>\n        <B />\n        <B>b2</B>\n"
              "        <C>4</C>\n    </Settings>\n    <Settings>\n        <C>3</C>\n"
              "        <A>ignored</A>\n    </Settings>\n</Quillstream>\n");
    EXPECT_EQ(read("Settings", "C"), "4");
}

TEST_F(SettingsFile, ElementListsAreCopiesInDocumentOrder) {
    write("<Quillstream><Extensions><Video>.avi</Video><Audio>.mp3</Audio><Video>.mkv</Video>"
          "</Extensions><Other><Video>.no</Video></Other>"
          "<Extensions><Video Title=\"t\">.mp4</Video><Video/></Extensions></Quillstream>");
    setting_element_list list;
    list.push_back(std::make_unique<TiXmlElement>("Kept"));
    // The call appends without clearing: Kept plus .avi, .mkv, .mp4 and the empty Video make five,
    // and the Video under Other is ignored.
    read_setting_elements(file, "Extensions", "Video", list);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]->ValueStr(), "Kept");  // appended, never cleared
    EXPECT_EQ(element_text(*list[1]), ".avi");
    EXPECT_EQ(element_text(*list[2]), ".mkv");
    EXPECT_EQ(element_text(*list[3]), ".mp4");
    EXPECT_STREQ(list[3]->Attribute("Title"), "t");
    EXPECT_FALSE(element_has_text(*list[4]));
    EXPECT_EQ(element_text(*list[4]), "");
    // The copies outlive the document they came from.
    ::unlink(file.c_str());
    EXPECT_EQ(element_text(*list[1]), ".avi");
}

TEST_F(SettingsFile, FileWithoutAnyElementGetsARootAndKeepsItsComments) {
    write("<?xml version=\"1.0\" ?>\n<!-- only a comment -->\n");
    EXPECT_EQ(read("S", "K"), "default");
    write_setting(file, "S", "K", "1");
    EXPECT_EQ(read("S", "K"), "1");
    EXPECT_NE(content().find("<!-- only a comment -->"), std::string::npos);
}

TEST_F(SettingsFile, UnreadableFileIsNotThrownAway) {
    // Root bypasses read permission, so mode 0 would not make the file unreadable.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    write("<Quillstream><S><K>1</K></S></Quillstream>");
    ::chmod(file.c_str(), 0);
    EXPECT_EQ(inspect_settings_file(file), settings_file_state::unreadable);
    // An unreadable file is not treated as malformed: no write, no .bad- copy, and the old value
    // is readable once the mode is restored.
    EXPECT_FALSE(write_setting(file, "S", "K", "2"));
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(read("S", "K"), "1");
    EXPECT_EQ(folder_entries(), (std::set<std::string>{"Quillstream.xml", "Quillstream.xml.lock"}));
}

// A save that could not be written must say so: /config reports it.
TEST_F(SettingsFile, WriteThatCannotReplaceTheFileAnswersFalse) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes in every folder";
    write("<Quillstream><S><K>1</K></S></Quillstream>");
    // Writing once first creates the lock file, so the read-only folder can only make the
    // replacement step fail.
    write_setting(file, "S", "K", "1");  // the lock file exists from here
    ::chmod(dir.path().c_str(), 0500);
    bool written = write_setting(file, "S", "K", "2");
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(written);
    EXPECT_EQ(read("S", "K"), "1");
}

TEST_F(SettingsFile, ConcurrentWritersNeverLoseKeysAndReadersNeverSeeHalfAFile) {
    write_setting(file, "Fixed", "Value", "kept");
    const int writers = 8, keys = 25;
    std::atomic<bool> done{false};
    std::atomic<int> bad_reads{0};
    // Reads concurrently with all writers; any answer but "kept" would mean a reader saw a missing
    // or partly written file.
    std::thread reader([&] {
        while (!done) {
            if (read_setting(file, "Fixed", "Value", "lost") != "kept") ++bad_reads;
        }
    });
    std::vector<std::thread> threads;
    // 8 writers × 25 keys give 200 distinct keys, each valued t*1000+k (writer 3, key 7 gives
    // "3007"); all must survive, so each read-modify-write must be serialized against the others.
    for (int t = 0; t < writers; ++t)
        threads.emplace_back([this, t] {
            for (int k = 0; k < keys; ++k)
                write_setting(file, "Writer" + std::to_string(t), "Key" + std::to_string(k),
                              std::to_string(t * 1000 + k));
        });
    for (std::thread& t : threads) t.join();
    done = true;
    reader.join();

    EXPECT_EQ(bad_reads.load(), 0);
    for (int t = 0; t < writers; ++t)
        for (int k = 0; k < keys; ++k)
            EXPECT_EQ(read_setting(file, "Writer" + std::to_string(t), "Key" + std::to_string(k), ""),
                      std::to_string(t * 1000 + k));
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(folder_entries(), (std::set<std::string>{"Quillstream.xml", "Quillstream.xml.lock"}));
}

TEST(SettingDefaults, TableAnswersKnownKeysExactly) {
    EXPECT_EQ(default_setting("Settings", "CloseVLCOnQuit"), "1");
    EXPECT_EQ(default_setting("DVD", "Language"), "Français");
    EXPECT_EQ(default_setting("Appearance", "Skin"), "default");
    // Lookup is case sensitive, and an unknown key or an empty default both answer "".
    EXPECT_EQ(default_setting("appearance", "skin"), "");
    EXPECT_EQ(default_setting("Security", "AuthIP"), "");
    EXPECT_EQ(setting_default_count, 35);
}

TEST(AtomicFile, ReplaceLeavesTheOldFileWhenWritingFails) {
    test::temp_folder dir;
    std::string path = dir.write("f.xml", "old");
    // A writer callback returning false abandons the replacement, so the partial "half" never
    // reaches the old file.
    EXPECT_FALSE(replace_file(path, 0644, [](std::FILE* f) {
        std::fputs("half", f);
        return false;
    }));
    EXPECT_EQ(test::temp_folder::read(path), "old");
    EXPECT_TRUE(replace_file(path, 0640, std::string_view("new")));
    EXPECT_EQ(test::temp_folder::read(path), "new");
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // A missing parent folder makes replace_file fail rather than create it.
    EXPECT_FALSE(replace_file(dir.path("missing/f.xml"), 0600, std::string_view("x")));
}

// The temporary file holds the new settings, VLC's password included, from
// its first byte; one a crash left behind goes at the next start.
TEST(AtomicFile, TemporaryFilesArePrivateAndLeftoversAreRemoved) {
    test::temp_folder dir;
    std::string path = dir.path("Quillstream.xml");
    mode_t while_writing = 0;
    EXPECT_TRUE(replace_file(path, 0600, [&](std::FILE* f) {
        struct stat info {};
        ::fstat(::fileno(f), &info);
        while_writing = info.st_mode & 0777;
        return std::fputs("<Quillstream/>", f) >= 0;
    }));
    EXPECT_EQ(while_writing, 0600u);

    std::string left = dir.write("Quillstream.xml.tmp.Ab12Cd", "<Quillstream><VLC><HttpPassword>s");
    std::string other = dir.write("Favorites.xml.tmp.Ab12Cd", "x");
    std::string longer = dir.write("Quillstream.xml.tmp.Ab12Cd.keep", "x");
    EXPECT_EQ(remove_leftover_temp_files(path), std::vector<std::string>{left});
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(longer));
    EXPECT_EQ(test::temp_folder::read(path), "<Quillstream/>");
}

// Four threads each take their own lock on the same path; the counter records any moment two
// holders are inside together, and yielding widens that window.
TEST(AtomicFile, LockExcludesAnotherDescriptorInTheSameProcess) {
    test::temp_folder dir;
    std::string path = dir.path("f.xml");
    std::atomic<int> inside{0}, overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                file_write_lock lock(path);
                ASSERT_TRUE(lock.locked());
                if (inside.fetch_add(1) != 0) ++overlaps;
                std::this_thread::yield();
                inside.fetch_sub(1);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
}  // namespace qs
