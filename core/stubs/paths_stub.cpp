// Minimal get_full_path and classify_path so the file helpers link and work;
// replaced when the real platform/paths.cpp lands.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/paths.h"

namespace qs {

std::string get_full_path(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return {};
        full = std::string(cwd) + "/" + full;
    }
    std::string out;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t next = full.find('/', pos);
        if (next == std::string::npos) next = full.size();
        std::string part = full.substr(pos, next - pos);
        if (part == "..") {
            size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            out += "/" + part;
        }
        pos = next + 1;
    }
    if (out.empty() || (!full.empty() && full.back() == '/')) out += "/";
    return out;
}

int classify_path(const std::string& path) {
    if (path.empty()) return path_missing;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    struct stat status;
    if (::stat(p.c_str(), &status) != 0) return path_missing;
    if (S_ISDIR(status.st_mode)) return path_folder;
    if (S_ISREG(status.st_mode)) return path_file;
    return path_other;
}

}  // namespace qs
