// The default settings file the build stages in the program folder: put there
// only where the user has none, owner-only, and holding what a box needs.
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pages/config_rules.h"
#include "playback/media_kinds.h"
#include "playback/vlc_process.h"
#include "support/current_folder.h"
#include "support/run_tool.h"
#include "support/strict_xml.h"
#include "support/temp_folder.h"
#include "util/settings.h"

namespace qs::test {
namespace {

bool stage_default_settings(const std::string& program_folder) {
    return run_quietly({"cmake", std::string("-DSOURCE=") + QS_DEFAULT_SETTINGS, "-DTARGET=" + program_folder, "-P",
                        QS_STAGE_SETTINGS_SCRIPT});
}

TEST(DefaultSettings, StagedOnlyWhereTheUserHasNoneAndOwnerOnly) {
    temp_folder folder;
    ASSERT_TRUE(stage_default_settings(folder.path()));
    std::string staged = folder.path("Quillstream.xml");
    EXPECT_EQ(temp_folder::read(staged), temp_folder::read(QS_DEFAULT_SETTINGS));
    struct stat status {};
    ASSERT_EQ(::stat(staged.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "it will hold VLC's password";

    folder.write("Quillstream.xml", "<Quillstream><VLC><Options>mine</Options></VLC></Quillstream>");
    ASSERT_TRUE(stage_default_settings(folder.path()));
    EXPECT_EQ(temp_folder::read(staged), "<Quillstream><VLC><Options>mine</Options></VLC></Quillstream>");
}

// Read as the program reads it: today's files are media, and VLC's stream
// goes out as MPEG-TS over HTTP on a port of every interface, not on the
// loopback address our own interfaces use.
TEST(DefaultSettings, ListTodaysFilesAndStreamWhereABoxCanConnect) {
    temp_folder folder;
    ASSERT_TRUE(stage_default_settings(folder.path()));
    scoped_current_folder inside(folder.path());
    EXPECT_EQ(inspect_settings_file(settings_file), settings_file_state::usable);
    for (const char* film : {"a.mp4", "a.M4V", "a.ts", "a.m2ts", "a.mts", "a.webm", "a.flv", "a.3gp", "a.ogv", "a.vob",
                             "a.mkv", "a.avi"})
        EXPECT_EQ(get_media_kind(film), media_video) << film;
    for (const char* song : {"a.opus", "a.aac", "a.m4b", "a.aif", "a.aiff", "a.mp3"})
        EXPECT_EQ(get_media_kind(song), media_audio) << song;
    for (const char* picture : {"a.png", "a.webp", "a.jpg"}) EXPECT_EQ(get_media_kind(picture), media_image) << picture;

    unsetenv("QS_VLC_STREAM_PORT");
    auto words = vlc_arguments(read_setting(settings_file, "VLC", "Options", ""), true, "/h", "/rc", "/options");
    for (const char* word : {"--sout-standard-access=http", "--sout-standard-mux=ts", "--sout-standard-dst=0.0.0.0:8083/"})
        EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
    // The settings page takes them back as they are.
    EXPECT_EQ(why_setting_refused("VLC", "Options", read_setting(settings_file, "VLC", "Options", "")), "");

    setting_element_list allowed;
    read_setting_elements(settings_file, "Security", "AuthIP", allowed);
    std::vector<std::string> prefixes;
    for (const auto& element : allowed) prefixes.push_back(element_text(*element));
    for (const char* prefix : {"127.0.0.1", "192.168.", "10.", "172.16.", "172.31."})
        EXPECT_NE(std::find(prefixes.begin(), prefixes.end(), prefix), prefixes.end()) << prefix;
}

// The shipped settings file held "--" inside comments: TinyXML read it, but
// it was no XML for any other program. Every XML file of the sources, and
// the settings file as a fresh install gets it, parse with a strict parser.
TEST(DefaultSettings, EveryShippedXmlFileIsWellFormedForAStrictParser) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(QS_SOURCE_DIR); it != fs::recursive_directory_iterator(); ++it) {
        std::string name = it->path().filename().string();
        // Tests may hold broken files on purpose; builds are not shipped.
        if (it->is_directory() && (name == "tests" || name == "build" || name[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".xml") files.push_back(it->path().string());
    }
    EXPECT_NE(std::find(files.begin(), files.end(), std::string(QS_DEFAULT_SETTINGS)), files.end());
    temp_folder folder;
    ASSERT_TRUE(stage_default_settings(folder.path()));
    files.push_back(folder.path("Quillstream.xml"));
    for (const std::string& file : files) EXPECT_TRUE(is_well_formed_xml(file)) << file;
}

}  // namespace
}  // namespace qs::test
