// Sets up the program folder before any test of this binary runs: the media
// kinds are read once per process, on first use, from the settings file found
// in the current folder.
#include "program_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "media_fixture.h"
#include "support/temp_folder.h"

namespace qs::test {
namespace {

const std::multimap<std::string, std::string> configured_extensions = {
    {"Extensions/Video", "MP4"},  {"Extensions/Video#2", ".OGM"}, {"Extensions/Video#3", ""},
    {"Extensions/Audio", ".avi"}, {"Extensions/Image", "png"},
};

temp_folder* folder = nullptr;

class program_folder_environment : public ::testing::Environment {
public:
    void SetUp() override {
        folder = new temp_folder;
        if (::chdir(folder->path().c_str()) != 0) FAIL() << "cannot enter " << folder->path();
        set_settings({});
        // A temporary folder (and so a playlist file) of this process alone:
        // the tests of the suite run side by side.
        ::setenv("TMPDIR", folder->make_dir("tmp").c_str(), 1);
    }
    void TearDown() override {
        if (::chdir("/") != 0) {}
        delete folder;
        folder = nullptr;
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new program_folder_environment);

}  // namespace

const std::string& program_folder() { return folder->path(); }

void set_settings(const std::multimap<std::string, std::string>& values) {
    std::multimap<std::string, std::string> all = configured_extensions;
    all.insert(values.begin(), values.end());
    std::ofstream(folder->path("Quillstream.xml"), std::ios::binary | std::ios::trunc) << settings_xml(all);
}

}  // namespace qs::test
