/*
 * Makes named test material once and lets every test process share it. Two bases are tried in
 * turn. In each one, a folder that holds a .complete marker is taken as ready. Otherwise make()
 * fills a fresh mkdtemp folder, the marker is written, and the folder is renamed into place, so a
 * reader sees the name only once the folder is finished. A base that cannot be made is skipped,
 * and an exception from make() removes the work folder before it passes on.
 */
#include "support/shared_test_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace qs::test {

namespace fs = std::filesystem;

namespace {

// $TMPDIR as the process found it: tests give each process a temporary
// folder of its own later.
const std::string original_tmpdir = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp");
}();

}  // namespace

std::string shared_test_folder(const std::string& name, const std::function<void(const std::string& work)>& make) {
    // The first base sits beside the stage folder; the second is under the original temporary
    // folder, with the user id in its name so different users do not share it.
    const std::vector<std::string> bases = {fs::path(QS_STAGE_DIR).parent_path().string() + "/test_media",
                                            original_tmpdir + "/qs-test-media-" + std::to_string(::getuid())};
    for (const std::string& base : bases) {
        const std::string ready = base + "/" + name;
        if (fs::exists(ready + "/.complete")) return ready;
        std::error_code ec;
        fs::create_directories(base, ec);
        ::chmod(base.c_str(), 0755);
        std::string work = base + "/making-XXXXXX";
        // mkdtemp replaces the six X's in the string itself, which is why work.data() is passed.
        if (ec || !::mkdtemp(work.data())) continue;
        ::chmod(work.c_str(), 0755);
        try {
            make(work);
        } catch (...) {
            fs::remove_all(work, ec);
            throw;
        }
        std::ofstream(work + "/.complete") << "ok\n";
        // Another test process may have finished first: keep its folder.
        if (::rename(work.c_str(), ready.c_str()) != 0) fs::remove_all(work, ec);
        // rename fails when ready already exists, so this check covers both the folder just
        // renamed and one another process put there.
        if (fs::exists(ready + "/.complete")) return ready;
    }
    throw std::runtime_error("no folder for the shared test material " + name);
}

}  // namespace qs::test
