#pragma once
// One log file open for appending. Each line goes out in one write() on a
// descriptor opened with O_APPEND: the kernel appends each write whole, so
// lines of different threads (or of several descriptors on the same file)
// never mix, and no lock is needed around it (a lock there made every request
// thread wait for the others' writes).
#include <atomic>
#include <cstdint>
#include <string>

namespace qs {

class log_file {
public:
    // With append off the file starts empty. A size limit above 0 makes
    // passed_limit tell when the file grows past it. Throws estream when the
    // file cannot be opened.
    log_file(const std::string& path, bool append, int64_t size_limit = 0);
    ~log_file();
    log_file(const log_file&) = delete;
    log_file& operator=(const log_file&) = delete;

    // False when the line could not be written whole.
    bool write_line(const std::string& line);

    // Counts a line of that size written; true for the one line that takes
    // the file past a multiple of its limit, so that exactly one writer moves
    // it aside (and, when it could not, tries again a limit later).
    bool passed_limit(size_t written);

    const std::string& path() const { return path_; }
    int64_t size_limit() const { return limit_; }

private:
    int fd_;
    const std::string path_;
    const int64_t limit_;
    std::atomic<int64_t> size_{0};
};

}  // namespace qs
