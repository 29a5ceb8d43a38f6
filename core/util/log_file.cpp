#include "util/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "base/files.h"

namespace qs {

namespace {

constexpr int write_flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;

// The server user's own: a log names every path played and every page
// asked for. A file left readable by an older run is made so too.
constexpr mode_t log_mode = 0600;

// Only a plain file of the server user's: a log that is a device
// (/dev/null, a terminal) keeps its mode, which other users rely on.
void make_private(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
        ::fchmod(fd, log_mode);
}

int open_or_throw(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags, log_mode);
    if (fd < 0) throw estream("Could not open log file " + path + ": " + std::strerror(errno));
    make_private(fd);
    return fd;
}

// The file an earlier run moved aside, never what a link there names.
void make_moved_file_private(const std::string& path) {
    const int fd = ::open((path + ".1").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    make_private(fd);
    ::close(fd);
}

int64_t file_size(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? int64_t(status.st_size) : 0;
}

// Bytes this thread wrote to a file with a limit and has not counted yet.
thread_local int64_t uncounted_bytes = 0;

}  // namespace

log_file::log_file(const std::string& path, bool append, int64_t size_limit)
    : fd_(open_or_throw(path, write_flags | (append ? 0 : O_TRUNC))), path_(path), limit_(size_limit) {
    size_ = file_size(fd_);
    make_moved_file_private(path);
}

log_file::~log_file() { ::close(fd_); }

bool log_file::write_line(const std::string& line) { return write_whole(fd_, line); }

bool log_file::passed_limit(size_t written) {
    const int64_t limit = size_limit();
    if (limit <= 0) return false;
    uncounted_bytes += int64_t(written);
    const int64_t batch = std::clamp<int64_t>(limit / 256, 1, 16 * 1024);
    if (uncounted_bytes < batch) return false;
    const int64_t counted = uncounted_bytes;
    uncounted_bytes = 0;
    const int64_t before = size_.fetch_add(counted, std::memory_order_relaxed);
    return before / limit != (before + counted) / limit;
}

void log_file::replace_file(const std::string& path, int flags) {
    const int fresh = open_or_throw(path, flags);
    const int64_t size = file_size(fresh);
    ::dup3(fresh, fd_, O_CLOEXEC);
    ::close(fresh);
    size_ = size;
}

void log_file::reopen(const std::string& path, bool append, int64_t size_limit) {
    replace_file(path, write_flags | (append ? 0 : O_TRUNC));
    make_moved_file_private(path);
    path_ = path;
    limit_ = size_limit;
}

bool log_file::start_again() {
    if (std::rename(path_.c_str(), (path_ + ".1").c_str()) != 0) return false;
    try {
        replace_file(path_, write_flags | O_TRUNC);
    } catch (const estream&) {
        // Lines go on into <path>.1.
    }
    return true;
}

void log_file::close_file() {
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    ::dup3(nowhere, fd_, O_CLOEXEC);
    ::close(nowhere);
    size_ = 0;
}

}  // namespace qs
