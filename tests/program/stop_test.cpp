// What the program leaves behind in its private folder when it stops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/staged_program.h"

namespace qs::test {
namespace {

// The playlist of the last play and the items VLC got for it go with the
// program.
TEST(ProgramStop, RemovesThePlaylistAndItsItems) {
    staged_program program;
    program.write_settings("");
    ASSERT_TRUE(program.start({{"TMPDIR", program.folder.make_dir("tmp")},
                               {"QS_VLC_HTTP_PORT", program.reserve_port()}}));
    // The server's private folder, where a play writes them.
    const std::string server_folder =
        "tmp/quillstream-" + std::to_string(::geteuid()) + "/server-" + std::to_string(program.port()) + "/";
    const char* const names[] = {"quillstream.m3u", "quillstream.items"};
    for (const char* name : names) program.folder.write(server_folder + name, "x");
    ASSERT_TRUE(program.stop());
    for (const char* name : names)
        EXPECT_FALSE(std::filesystem::exists(program.folder.path(server_folder + name))) << name;
}

}  // namespace
}  // namespace qs::test
