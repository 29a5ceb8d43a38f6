/*
 * Makes the one-second film once through shared_test_folder and hands out its path, or copies of
 * it under other names.
 */
#include "support/short_film.h"

#include <filesystem>
#include <stdexcept>

#include "support/run_tool.h"
#include "support/shared_test_folder.h"

namespace qs::test {

const std::string& short_film() {
    // The static runs the work once per process, and shared_test_folder runs it once across
    // processes.
    static const std::string path = shared_test_folder("short-film-v1", [](const std::string& work) {
        if (!run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                          "testsrc2=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                          "sine=frequency=440:duration=1", "-c:v", "mpeg4", "-c:a", "mp2", "-y", work + "/film.avi"}))
            throw std::runtime_error("ffmpeg could not make the short film");
    }) + "/film.avi";
    return path;
}

std::string copy_short_film(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Any file already at path is overwritten; the first call anywhere may also make the film
    // itself.
    std::filesystem::copy_file(short_film(), path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

}  // namespace qs::test
