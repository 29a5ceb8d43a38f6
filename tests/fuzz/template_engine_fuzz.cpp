// The template engine on any template and any query: the first line of the
// input is the page's query string (text from the box), the rest the
// template. It ends in a rendered page or a stream error (an include that
// cannot be opened or is nested too deeply), whatever the bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/errors.h"
#include "pages/template_engine.h"
#include "server/http_request.h"

namespace {

bool no_background(const std::string&, bool, bool) { return true; }

// A folder of this process, made the current one: the template is written
// there and its includes resolve there.
struct fuzz_folder {
    fuzz_folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qs-template-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
        std::filesystem::current_path(path);
        qs::play_template_background = no_background;
    }
    ~fuzz_folder() {
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_folder folder;
    std::string input(reinterpret_cast<const char*>(data), size);
    // Templates are the skin's own files: an include of a device or of the
    // kernel's files would only stall the run, it is no fault of the engine.
    for (const char* system_folder : {"dev/", "proc/", "sys/"})
        if (input.find(system_folder) != std::string::npos) return 0;
    size_t line_end = input.find('\n');
    std::string query = input.substr(0, line_end);
    std::string text = line_end == std::string::npos ? std::string() : input.substr(line_end + 1);
    std::ofstream(folder.path + "/page.tpl", std::ios::binary | std::ios::trunc) << text;

    qs::outmemory out;
    qs::http_request request(nullptr, &out, qs::ipaddress{});
    request.uri = "/page?" + query;
    try {
        qs::render_template_file(request, "page.tpl");
    } catch (const qs::estream&) {
    }
    return 0;
}
