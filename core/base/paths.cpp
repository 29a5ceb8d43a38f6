/*
 * Turns paths into absolute text form, asks the filesystem what a path names, and finds the
 * running executable's folder. get_full_path works on the text alone, splitting it at '/' and
 * folding "." and "..". classify_path and get_program_folder ask the kernel, through stat and
 * /proc/self/exe.
 */
#include "base/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace qs {

namespace {

constexpr size_t full_path_limit = 4096;

}  // namespace

std::string get_full_path(const std::string& path) {
    std::string joined;
    // A relative path, or the empty one, is joined to the current folder.
    if (path.empty() || path[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return "";
        joined = std::string(cwd) + "/" + path;
    } else {
        joined = path;
    }
    std::vector<std::string> segments;
    size_t start = 0;
    // The loop runs until start passes the end, so the last segment is taken too. Empty segments
    // from "//" are skipped, and ".." at the root is dropped: "/a/../../b" gives "/b".
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(std::move(segment));
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& segment : segments) result += "/" + segment;
    // The trailing slash is judged on the caller's text; a result with no segments becomes "/".
    bool trailing = !path.empty() && path.back() == '/';
    if (result.empty() || trailing) result += "/";
    if (result.size() >= full_path_limit) return "";
    return result;
}

int classify_path(const std::string& path) {
    if (path.empty()) return path_missing;
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    struct stat info;
    // stat follows links, so a link is classed by its target; any failure counts as missing.
    if (stat(name.c_str(), &info) != 0) return path_missing;
    if (S_ISDIR(info.st_mode)) return path_folder;
    if (S_ISREG(info.st_mode)) return path_file;
    return path_other;
}

std::string get_program_folder() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no closing zero, so n alone gives the length of the text.
    if (n <= 0) return "";
    std::string program(buffer, size_t(n));
    size_t slash = program.rfind('/');
    if (slash == std::string::npos) return "";
    // An executable directly under the root yields "/" rather than the empty text.
    return slash == 0 ? "/" : program.substr(0, slash);
}

}  // namespace qs
