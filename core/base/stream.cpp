/*
 * Holds outstream's out-of-line parts: formatted writes and the default copy of a file range. Both
 * end in write or do_write, and write_file adds the count returned by do_write_file to the
 * position.
 */
#include "base/stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace qs {

void outstream::putf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // vsnprintf uses up args, so the copy is kept for a second pass when the text does not fit in
    // 512 bytes. needed excludes the closing zero, hence the +1 below.
    int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0) {
        va_end(copy);
        return;
    }
    if (size_t(needed) < sizeof small) {
        va_end(copy);
        write(small, size_t(needed));
        return;
    }
    std::vector<char> big(size_t(needed) + 1);
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    write(big.data(), size_t(needed));
}

int64_t outstream::do_write_file(int fd, int64_t offset, int64_t length) {
    constexpr int64_t block_size = 64 * 1024;
    // The block is at most 64 KiB. It is empty for a zero or negative length, which skips the
    // loop.
    std::vector<char> block(size_t(std::clamp<int64_t>(length, 0, block_size)));
    int64_t written = 0;
    while (written < length) {
        size_t want = size_t(std::min<int64_t>(int64_t(block.size()), length - written));
        ssize_t got = ::pread(fd, block.data(), want, off_t(offset + written));
        if (got < 0 && errno == EINTR) continue;
        // The end of the file or a read error stops the copy, and the bytes already written are
        // returned.
        if (got <= 0) break;
        do_write(block.data(), size_t(got));
        written += got;
    }
    return written;
}

}  // namespace qs
