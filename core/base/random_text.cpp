/*
 * Makes hexadecimal text from getrandom, two lower-case digits per byte, high nibble first: the
 * byte 0xA7 becomes "a7".
 */
#include "base/random_text.h"

#include <sys/random.h>

#include <cerrno>
#include <vector>

namespace qs {

std::string random_hex_text(size_t byte_count) {
    std::vector<unsigned char> bytes(byte_count);
    size_t got = 0;
    while (got < byte_count) {
        ssize_t n = getrandom(bytes.data() + got, byte_count - got, 0);
        // An interrupted call is retried. Any other failure, or a call that returns zero bytes,
        // gives "", so no partial secret is used.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(byte_count * 2);
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace qs
