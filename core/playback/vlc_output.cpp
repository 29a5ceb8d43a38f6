/*
 * Copies VLC's output pipe, line by line, into a log file that starts again once it passes its
 * limit, on a detached thread. Text without a newline is flushed as a piece once it reaches
 * longest_line bytes. When the file cannot be opened, reading goes on and lines are dropped, so
 * VLC never waits on a full pipe.
 */
#include "playback/vlc_output.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/errors.h"
#include "playback/process_slots.h"
#include "util/log_file.h"

namespace qs {

namespace {

constexpr size_t longest_line = 4096;

class bounded_file {
public:
    bounded_file(const std::string& path, int64_t limit) {
        try {
            // log_file throws estream when it cannot open; file_ then stays null and write does
            // nothing.
            file_ = std::make_unique<log_file>(path, true, limit);
        } catch (const estream&) {
            // Nowhere to write: the lines are read and dropped.
        }
    }
    void write(const std::string& line) {
        if (!file_) return;
        file_->write_line(line);
        if (file_->passed_limit(line.size())) file_->start_again();
    }

private:
    std::unique_ptr<log_file> file_;
};

}  // namespace

void copy_vlc_output(int output, const std::string& path, int64_t limit) {
    bounded_file file(path, limit);
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        // Reads interrupted by a signal are retried. EOF, once VLC's end of the pipe is closed, or
        // any other error ends the copy.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            file.write(pending.substr(0, end + 1));
            pending.erase(0, end + 1);
        }
        // pending is under 4096 before a read, which adds up to 4096 bytes, so a piece may reach
        // 8191 bytes.
        if (pending.size() >= longest_line) {
            file.write(pending + "\n");
            pending.clear();
        }
    }
    if (!pending.empty()) file.write(pending + "\n");
    ::close(output);
}

void keep_vlc_output_here(int output) {
    std::error_code error;
    // The path is made absolute here, so the thread's file does not move with a later change of
    // working directory.
    const std::string path = std::filesystem::absolute(vlc_output_file, error).string();
    // It ends with VLC; the program never waits for it, and it touches
    // nothing but its own file.
    std::thread([output, path] { copy_vlc_output(output, path, vlc_output_limit); }).detach();
}

void keep_vlc_output(int output) { QS_PROGRAM_SLOT(qs_process_vlc_output_slot).keep(output); }

}  // namespace qs
