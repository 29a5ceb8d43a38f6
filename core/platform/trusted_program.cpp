#include "platform/trusted_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "base/paths.h"

namespace qs {

namespace {

bool is_safe_step(const struct stat& info) {
    if (info.st_uid != 0 && info.st_uid != ::geteuid()) return false;
    if (S_ISLNK(info.st_mode)) return true;  // where it leads is checked on its own
    bool open_to_others = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !open_to_others || (S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0);
}

// "/", then each longer prefix of the absolute path up to the whole of it,
// as lstat sees them; the first unsafe one, "" when none is.
std::string first_unsafe_step(const std::string& absolute) {
    std::vector<std::string> steps = {"/"};
    for (size_t slash = absolute.find('/', 1);; slash = absolute.find('/', slash + 1)) {
        steps.push_back(absolute.substr(0, slash));
        if (slash == std::string::npos) break;
    }
    for (const std::string& step : steps) {
        struct stat info {};
        if (::lstat(step.c_str(), &info) != 0 || !is_safe_step(info)) return step;
    }
    return "";
}

}  // namespace

program_check check_program_trust(const std::string& path) {
    std::string written = get_full_path(path);
    char resolved_buffer[PATH_MAX];
    if (written.empty() || ::realpath(written.c_str(), resolved_buffer) == nullptr)
        return {program_trust::missing, written.empty() ? path : written};
    std::string resolved = resolved_buffer;

    struct stat info {};
    if (::stat(resolved.c_str(), &info) != 0) return {program_trust::missing, written};
    if (!S_ISREG(info.st_mode) || ::access(resolved.c_str(), X_OK) != 0)
        return {program_trust::not_executable, written};
    for (const std::string* way : {&written, &resolved})
        if (std::string step = first_unsafe_step(*way); !step.empty())
            return {program_trust::changeable_by_others, step};
    return {program_trust::trusted, ""};
}

}  // namespace qs
