#include "base/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include "base/textmap.h"

namespace qs {

namespace {

bool name_before(const dir_entry& a, const dir_entry& b) { return compare_ignoring_case(a.name, b.name) < 0; }

}  // namespace

void add_dir_entry(dir_list& list, dir_entry entry) {
    auto begin = std::lower_bound(list.begin(), list.end(), entry, name_before);
    auto end = std::upper_bound(begin, list.end(), entry, name_before);
    if (std::any_of(begin, end, [&](const dir_entry& e) { return e.name == entry.name; })) return;
    list.insert(end, std::move(entry));
}

namespace {

// What a folder's listing says of an entry; path_missing when it cannot say
// (a link, or a file system that leaves the type unknown).
int listed_kind(unsigned char type) {
    switch (type) {
    case DT_DIR: return path_folder;
    case DT_REG: return path_file;
    case DT_LNK:
    case DT_UNKNOWN: return path_missing;
    default: return path_other;
    }
}

}  // namespace

dir_list read_directory(const std::string& folder, bool include_hidden) {
    dir_list entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    while (const dirent* found = ::readdir(dir)) {
        std::string name = found->d_name;
        if (name == ".") continue;
        // The root's ".." is the root itself.
        if (name == ".." && folder == "/") continue;
        if (!include_hidden && name[0] == '.' && name != "..") continue;
        int type = listed_kind(found->d_type);
        if (type == path_missing) {
            // Where a link leads, as classify_path would say.
            struct stat status;
            if (::fstatat(::dirfd(dir), found->d_name, &status, 0) != 0) continue;
            type = S_ISDIR(status.st_mode) ? path_folder : S_ISREG(status.st_mode) ? path_file : path_other;
        }
        if (type == path_folder) name += '/';
        entries.emplace_back(std::move(name), type);
    }
    ::closedir(dir);
    return entries;
}

void list_directory(dir_list& list, const std::string& folder, bool want_folders,
                    bool include_hidden) {
    dir_list found = read_directory(folder, include_hidden);
    std::erase_if(found, [want_folders](const dir_entry& e) { return (e.type == path_folder) != want_folders; });
    merge_dir_entries(list, std::move(found));
}

void merge_dir_entries(dir_list& list, dir_list entries) {
    // One sort and one merge rather than an insertion per entry (quadratic
    // in a large folder), with the same result: among names equal but for
    // case, the entries already listed come first, then the new ones in the
    // order given; a name already listed is not added again.
    std::stable_sort(entries.begin(), entries.end(), name_before);
    const size_t listed = list.size();
    list.reserve(listed + entries.size());
    std::move(entries.begin(), entries.end(), std::back_inserter(list));
    std::inplace_merge(list.begin(), list.begin() + std::ptrdiff_t(listed), list.end(), name_before);
    if (listed == 0) return;  // one folder's names are all different
    dir_list kept;
    kept.reserve(list.size());
    for (dir_entry& entry : list) {
        bool repeated = false;
        for (auto earlier = kept.rbegin(); earlier != kept.rend() && !name_before(*earlier, entry); ++earlier)
            if (earlier->name == entry.name) repeated = true;
        if (!repeated) kept.push_back(std::move(entry));
    }
    list.swap(kept);
}

std::string get_file_extension(const std::string& path) {
    for (size_t i = path.size(); i-- > 0;) {
        if (path[i] == '/') return {};
        if (path[i] == '.') return i + 1 == path.size() ? std::string() : path.substr(i);
    }
    return {};
}

std::string get_file_extension_lower(const std::string& path) {
    return to_lower_ascii(get_file_extension(path));
}

bool is_playlist_file(const std::string& path) { return get_file_extension_lower(path) == ".m3u"; }

bool is_exe_file(const std::string& path) {
    return equal_ignoring_case(get_file_extension(path), ".exe");
}

int64_t query_file_size(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return -1;
    return int64_t(status.st_size);
}

datetime get_file_time(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return invalid_datetime;
    // Whole seconds, as HTTP dates carry them: a file is then "not modified
    // since" the very Last-Modified it was sent with.
    return from_unix_time(status.st_mtime);
}

namespace {

// A folder this user alone can use: a real folder (not a link), owned by us,
// closed to group and others.
bool is_private_folder(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 0077) == 0;
}

bool make_private_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (is_private_folder(path)) return true;
    // Ours but opened up (a umask, a copy): close it again. Never for a link
    // or someone else's folder.
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::geteuid()) {
        ::chmod(path.c_str(), 0700);
    }
    return is_private_folder(path);
}

}  // namespace

std::string get_temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base == '/' ? base : "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::string folder = root + "/quillstream-" + std::to_string(::geteuid());
    if (make_private_folder(folder)) return folder + "/";

    // Someone else holds that name: use a fresh private folder for the rest of
    // this process rather than a folder others can read or replace.
    static std::mutex lock;
    static std::string fallback;
    std::lock_guard guard(lock);
    if (fallback.empty() || !is_private_folder(fallback)) {
        std::string pattern = folder + "-XXXXXX";
        if (::mkdtemp(pattern.data())) fallback = pattern;
    }
    return fallback.empty() ? std::string() : fallback + "/";
}

std::string get_private_temp_folder(const std::string& name) {
    const std::string parent = get_temp_dir();
    if (parent.empty()) return {};
    const std::string folder = parent + name;
    return make_private_folder(folder) ? folder + "/" : std::string();
}

std::string get_last_path_component(const std::string& path) {
    size_t end = path.find_last_not_of("/\\");
    if (end == std::string::npos) return {};
    size_t slash = path.rfind('/', end);
    return path.substr(slash == std::string::npos ? 0 : slash + 1,
                       end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

void ensure_trailing_slash(std::string& text) {
    if (text.empty() || (text.back() != '/' && text.back() != '\\')) text += '/';
}

bool write_whole(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace qs
