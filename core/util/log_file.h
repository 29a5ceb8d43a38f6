#pragma once
// One log file open for appending. Each line goes out in one write() on a
// descriptor opened with O_APPEND: the kernel appends each write whole, so
// lines of different threads (or of several descriptors on the same file)
// never mix, and no lock is needed around it (a lock there made every request
// thread wait for the others' writes).
//
// The descriptor keeps its number for the object's whole life: the file
// behind it is replaced in one step (dup3), so a thread may write a line
// while another moves the file aside, reopens or closes it. A line then lands
// whole in the old file or in the new one (after close_file, nowhere).
#include <atomic>
#include <cstdint>
#include <string>

namespace qs {

class log_file {
public:
    // The file is the server user's own (mode 0600), and so is the one
    // start_again moved aside. With append off the file starts empty. A size
    // limit above 0 makes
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
    // it aside (and, when it could not, tries again a limit later). Each
    // thread adds its lines to the shared count a few at a time (at most
    // 16 KB and 1/256 of the limit), so lines of different threads do not
    // wait for one another's counting; the file may pass its limit by that
    // much per writing thread.
    bool passed_limit(size_t written);

    // The calls below change the file, one at a time (the caller holds its
    // own lock); writers may go on meanwhile. Each throws estream, the file
    // left as it was, when the new file cannot be opened.
    // Points the descriptor at another file.
    void reopen(const std::string& path, bool append, int64_t size_limit);
    // Moves the file to <path>.1 (replacing an older one) and goes on in a
    // new empty file at the path. False when the file could not be moved.
    bool start_again();
    // Points the descriptor at /dev/null: the file is closed, and a line on
    // its way goes nowhere.
    void close_file();

    // Changed only by reopen.
    const std::string& path() const { return path_; }
    int64_t size_limit() const { return limit_.load(std::memory_order_relaxed); }

private:
    // The file at the path becomes the one behind fd_.
    void replace_file(const std::string& path, int flags);

    int fd_;
    std::string path_;
    std::atomic<int64_t> limit_;
    // Bytes counted so far; on a cache line of its own, away from what every
    // writer reads.
    alignas(64) std::atomic<int64_t> size_{0};
};

}  // namespace qs
