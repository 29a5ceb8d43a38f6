/*
 * Keeps VLC's message file in the server's private folder. open_vlc_messages empties it for a VLC
 * about to start, bound_vlc_messages empties it past 1 MiB, and last_vlc_message reads its last
 * line from the file's tail. Every open refuses a symbolic link as the file itself.
 */
#include "playback/vlc_messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "playback/server_folder.h"

namespace qs {

namespace {

constexpr off_t messages_cap = off_t(1) << 20;
// Enough of the file's end to hold its last line.
constexpr off_t tail_bytes = 4096;
constexpr size_t last_message_limit = 200;

int open_messages(int flags) {
    const std::string path = vlc_messages_path();
    // An empty path (no private folder) gives -1 without trying to open. The 0600 mode applies
    // only when O_CREAT creates the file.
    return path.empty() ? -1 : ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string vlc_messages_path() {
    const std::string folder = get_server_temp_dir();
    return folder.empty() ? "" : folder + "vlc-messages.log";
}

int open_vlc_messages() { return open_messages(O_WRONLY | O_CREAT | O_TRUNC | O_APPEND); }

void bound_vlc_messages() {
    const int fd = open_messages(O_WRONLY);
    if (fd < 0) return;
    struct stat status {};
    // One that cannot be emptied now is tried again at the next play.
    [[maybe_unused]] const bool emptied =
        ::fstat(fd, &status) == 0 && status.st_size > messages_cap && ::ftruncate(fd, 0) == 0;
    ::close(fd);
}

std::string last_vlc_message() {
    const int fd = open_messages(O_RDONLY);
    if (fd < 0) return "";
    std::string tail;
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        // A 10000-byte file is read from offset 5904, 4096 bytes; a 300-byte one wholly from 0.
        const off_t from = status.st_size > tail_bytes ? status.st_size - tail_bytes : 0;
        tail.resize(size_t(status.st_size - from));
        const ssize_t got = ::pread(fd, tail.data(), tail.size(), from);
        tail.resize(got > 0 ? size_t(got) : 0);
    }
    ::close(fd);
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
    const size_t line = tail.find_last_of('\n');
    std::string last = line == std::string::npos ? tail : tail.substr(line + 1);
    if (last.size() > last_message_limit) last.resize(last_message_limit);
    return last;
}

}  // namespace qs
