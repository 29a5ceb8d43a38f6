#include "util/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "platform/files.h"

namespace qs {

log_file::log_file(const std::string& path, bool append, int64_t size_limit) : path_(path), limit_(size_limit) {
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (append ? 0 : O_TRUNC);
    fd_ = ::open(path.c_str(), flags, 0644);
    if (fd_ < 0) throw estream("Could not open log file " + path + ": " + std::strerror(errno));
    struct stat status {};
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) size_ = int64_t(status.st_size);
}

log_file::~log_file() { ::close(fd_); }

bool log_file::write_line(const std::string& line) { return write_whole(fd_, line); }

bool log_file::passed_limit(size_t written) {
    const int64_t before = size_.fetch_add(int64_t(written), std::memory_order_relaxed);
    return limit_ > 0 && before / limit_ != (before + int64_t(written)) / limit_;
}

}  // namespace qs
