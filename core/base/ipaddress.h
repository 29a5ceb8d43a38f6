#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace qs {

// An IPv4 address, four bytes in network order.
struct ipaddress {
    unsigned char bytes[4] = {0, 0, 0, 0};

    // Dotted decimal, "127.0.0.1".
    std::string text() const {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
        return buffer;
    }
    bool is_loopback() const { return bytes[0] == 127; }
};

}  // namespace qs
