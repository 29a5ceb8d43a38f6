// libcdio is one per process: discs read at the same time through two
// plug-ins' copies of the core inside the real program.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/cd_image.h"
#include "support/staged_program.h"
#include "support/temp_folder.h"
#include "util/url.h"

namespace qs {
namespace {

// Two copies of the disc plug-in in the program's folder (disc_a, disc_b);
// the image of a disc beside them.
std::string add_disc_plugins(test::staged_program& program) {
    for (const char* name : {"disc_a", "disc_b"}) {
        program.folder.make_dir(std::string("plugins/") + name);
        std::filesystem::copy_file(QS_DISC_ID_PLUGIN, program.folder.path(std::string("plugins/") + name + "/" + name + ".so"));
    }
    return test::make_cd_image(program.folder, "disc", {{"0:02:00"}, {"3:10:20"}, {"7:45:00"}}, "11:45:11");
}

TEST(DiscModules, TwoPluginsReadDiscsAtOnceInTheProgram) {
    test::staged_program program;
    const std::string drive = add_disc_plugins(program);
    const std::string missing = program.folder.path("missing.cue");
    program.write_settings("");
    ASSERT_TRUE(program.start());
    ASSERT_EQ(program.get("/disc_a?" + url_encode(drive)).body, "1b02bf03");

    // A missing image makes libcdio report to its message handler: the
    // program's, whichever module asked.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (const char* path : {"/disc_a?", "/disc_b?"})
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, path, t] {
                for (int i = 0; i < 25; ++i) {
                    const bool read_missing = (i + t) % 5 == 0;
                    const std::string body =
                        program.get(path + url_encode(read_missing ? missing : drive)).body;
                    if (body != (read_missing ? "none" : "1b02bf03")) ++wrong;
                }
            });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(test::process_is_running(program.pid())) << "the program ended while reading discs";
}

// The status pages of three plug-ins look the playing disc up every few
// seconds: a CD database address the policy refuses is told in the
// program's log once a minute, whichever module's lookup meets it.
TEST(DiscModules, RefusedDatabaseIsLoggedOnceWhicheverPluginLooksItUp) {
    test::staged_program program;
    const std::string drive = add_disc_plugins(program);
    const std::string database = "127.0.0.1:" + program.reserve_port();
    program.write_settings("<FreeDB><LocalCache>0</LocalCache><MasterHost>" + database + "</MasterHost><GatewayHost>" +
                           database + "</GatewayHost></FreeDB>");
    ASSERT_TRUE(program.start());
    for (int round = 0; round < 2; ++round)
        for (const char* path : {"/disc_a?lookup=", "/disc_b?lookup="})
            ASSERT_EQ(program.get(path + url_encode(drive)).body, "none");
    ASSERT_TRUE(program.stop());
    const std::string log = test::temp_folder::read(program.folder.path("Quillstream.log"));
    for (const char* server : {"serveur maître", "passerelle web"}) {
        const std::string line = std::string("Erreur: Base de données CD, ") + server + " : adresse 127.0.0.1";
        const size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace qs
