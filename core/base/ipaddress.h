#pragma once
#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace qs {

// A client's address: IPv4 (four bytes in network order), or IPv6 when
// is_ipv6 is set (sixteen bytes in ipv6_bytes). An IPv4 client reaching an
// IPv6 socket is stored as IPv4.
struct ipaddress {
    unsigned char bytes[4] = {0, 0, 0, 0};
    bool is_ipv6 = false;
    unsigned char ipv6_bytes[16] = {};

    // Dotted decimal ("127.0.0.1"), or the IPv6 text form ("::1").
    std::string text() const {
        if (is_ipv6) {
            char buffer[INET6_ADDRSTRLEN];
            return inet_ntop(AF_INET6, ipv6_bytes, buffer, sizeof buffer) ? buffer : "";
        }
        // By hand: every request logs it, and printf cost more than the rest.
        std::string out;
        for (int i = 0; i < 4; ++i) {
            if (i > 0) out += '.';
            unsigned value = bytes[i];
            if (value >= 100) out += char('0' + value / 100);
            if (value >= 10) out += char('0' + value / 10 % 10);
            out += char('0' + value % 10);
        }
        return out;
    }
    // 127.0.0.0/8 or ::1: this PC.
    bool is_loopback() const {
        if (!is_ipv6) return bytes[0] == 127;
        static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return std::memcmp(ipv6_bytes, loopback, 16) == 0;
    }
};

}  // namespace qs
