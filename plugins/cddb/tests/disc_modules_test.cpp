// libcdio is one per process: discs read at the same time through the
// program's and two plug-ins' copies of the core, and read again once the
// plug-ins are gone.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "disc_toc.h"
#include "support/cd_image.h"

namespace qs {
namespace {

using read_disc_id_function = int (*)(const char*, unsigned*);

TEST(DiscModules, ModulesReadDiscsAtOnceAndAfterAPlugInIsUnloaded) {
    test::temp_folder dir;
    const std::string drive = test::make_cd_image(dir, "disc", {{"0:02:00"}, {"3:10:20"}, {"7:45:00"}}, "11:45:11");
    std::vector<void*> libraries;
    std::vector<read_disc_id_function> readers = {[](const char* d, unsigned* id) {
        disc_id found = 0;
        if (!get_disc_id(found, d)) return 0;
        *id = found;
        return 1;
    }};
    for (const char* name : {"a.so", "b.so"}) {
        const std::string copy = dir.path(name);
        std::filesystem::copy_file(QS_DISC_ID_PLUGIN, copy);
        void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        libraries.push_back(library);
        readers.push_back(reinterpret_cast<read_disc_id_function>(dlsym(library, "read_disc_id")));
        ASSERT_NE(readers.back(), nullptr);
    }

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (read_disc_id_function read : readers)
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, read] {
                for (int i = 0; i < 25; ++i) {
                    unsigned id = 0;
                    if (!read(drive.c_str(), &id) || id != 0x1b02bf03u) ++wrong;
                }
            });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);

    for (void* library : libraries) dlclose(library);
    // libcdio reports a missing image to its handler: one left inside an
    // unloaded plug-in would crash here, libcdio's own would end the process.
    table_of_contents toc;
    EXPECT_FALSE(read_toc(toc, dir.path("missing.cue")));
    EXPECT_TRUE(read_toc(toc, drive));
}

}  // namespace
}  // namespace qs
