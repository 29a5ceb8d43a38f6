#include "base/stream.h"

#include <cstdio>
#include <vector>

namespace qs {

void outstream::putf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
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

}  // namespace qs
