/*
 * Keeps whole-file rewrites from being seen half done, and keeps read-change-write cycles from
 * overlapping. file_write_lock holds an flock on "<path>.lock" for as long as it lives.
 * replace_file writes through a callback into a temporary file made by mkostemp, named
 * "<path>.tmp.XXXXXX", then syncs it and renames it over the target. remove_leftover_temp_files
 * takes the same lock and deletes regular files whose names have exactly that temporary shape. The
 * writer and the cleaner share the suffix and pattern constants, so a change to one of them
 * changes both.
 */
#include "util/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace qs {

std::string lock_file_path(const std::string& path) { return path + ".lock"; }

file_write_lock::file_write_lock(const std::string& path) {
    std::string lock_path = lock_file_path(path);
    int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock file made by another user may still be locked through a read-only descriptor.
    if (fd < 0) fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // flock is retried only after EINTR; any other error closes the descriptor and leaves fd_ at
    // -1, so locked() answers false.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return;
        }
    }
    fd_ = fd;
}

file_write_lock::~file_write_lock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

namespace {

// The cleaner accepts only names exactly as long as the prefix plus these six characters, so both
// constants also define what counts as a leftover.
constexpr std::string_view temp_suffix = ".tmp.";
constexpr std::string_view temp_pattern = "XXXXXX";

}  // namespace

bool replace_file(const std::string& path, mode_t mode, const std::function<bool(std::FILE*)>& write) {
    std::string name = path + std::string(temp_suffix) + std::string(temp_pattern);
    std::vector<char> temp(name.begin(), name.end());
    temp.push_back('\0');
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp creates the file with mode 0600; the requested mode is set before any content is
    // written.
    bool ok = ::fchmod(fd, mode) == 0;
    std::FILE* file = ok ? ::fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        // errno is saved because close and unlink may overwrite it before the caller reads it.
        int error = errno;
        ::close(fd);
        ::unlink(temp.data());
        errno = error;
        return false;
    }
    ok = write(file);
    // fflush is evaluated first, so it always runs; ferror catches errors from earlier buffered
    // writes that the callback may not have noticed.
    ok = std::fflush(file) == 0 && ok && !std::ferror(file);
    // The data is on disk before the rename, so the name never points at an unsynced file.
    ok = ok && ::fsync(::fileno(file)) == 0;
    // fclose comes before the &&, so the stream is closed even after a failure.
    ok = std::fclose(file) == 0 && ok;
    // The rename happens only when every earlier step succeeded; otherwise the temporary file is
    // unlinked and the old file stays as it was.
    ok = ok && ::rename(temp.data(), path.c_str()) == 0;
    if (!ok) {
        int error = errno;  // the caller reports why
        ::unlink(temp.data());
        errno = error;
    }
    return ok;
}

bool replace_file(const std::string& path, mode_t mode, std::string_view content) {
    return replace_file(path, mode, [content](std::FILE* file) {
        return std::fwrite(content.data(), 1, content.size(), file) == content.size();
    });
}

std::vector<std::string> remove_leftover_temp_files(const std::string& path) {
    std::vector<std::string> removed;
    file_write_lock lock(path);
    if (!lock.locked()) return removed;
    size_t slash = path.rfind('/');
    // With no slash, opendir reads "." but removed names carry no "./". For "/etc/a.xml", folder
    // is "/etc/" and prefix is "a.xml.tmp.".
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + std::string(temp_suffix);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return removed;
    while (dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + temp_pattern.size() || name.substr(0, prefix.size()) != prefix) continue;
        std::string leftover = (slash == std::string::npos ? std::string() : folder) + std::string(name);
        // lstat does not follow links, so a link or folder with a matching name is left alone.
        struct stat info {};
        if (::lstat(leftover.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(leftover.c_str()) == 0)
            removed.push_back(leftover);
    }
    ::closedir(listing);
    return removed;
}

}  // namespace qs
