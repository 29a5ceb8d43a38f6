#include "base/ipaddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <bit>
#include <cstring>

namespace qs {

std::string ipaddress::text() const {
    if (is_ipv6) {
        char buffer[INET6_ADDRSTRLEN];
        // An empty text stands for a failed conversion; INET6_ADDRSTRLEN holds the longest text
        // form.
        return inet_ntop(AF_INET6, ipv6_bytes, buffer, sizeof buffer) ? buffer : "";
    }
    // By hand: every request logs it, and printf cost more than the rest.
    std::string out;
    // Each byte is written without leading zeros, and the tens digit takes value / 10 % 10: 5
    // gives "5", 42 gives "42", 105 gives '1', '0', '5'.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out += '.';
        unsigned value = bytes[i];
        if (value >= 100) out += char('0' + value / 100);
        if (value >= 10) out += char('0' + value / 10 % 10);
        out += char('0' + value % 10);
    }
    return out;
}

bool ipaddress::is_loopback() const {
    // For IPv4 any address whose first byte is 127 counts (the whole /8); for IPv6 only the exact
    // ::1 does.
    if (!is_ipv6) return bytes[0] == 127;
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return std::memcmp(ipv6_bytes, loopback, sizeof loopback) == 0;
}

ipaddress ipaddress::unmapped() const {
    static const unsigned char mapped_prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (!is_ipv6 || std::memcmp(ipv6_bytes, mapped_prefix, sizeof mapped_prefix) != 0) return *this;
    ipaddress out;
    std::memcpy(out.bytes, ipv6_bytes + 12, sizeof out.bytes);
    return out;
}

bool ipaddress::operator==(const ipaddress& other) const {
    // Only the bytes of the family are compared, so the unused array never affects equality. The
    // same bytes under different families are unequal.
    return is_ipv6 == other.is_ipv6 && std::memcmp(data(), other.data(), size()) == 0;
}

// A null pointer or any other family gives no address; the port is not kept.
std::optional<ipaddress> address_of(const sockaddr* address) {
    if (!address) return std::nullopt;
    ipaddress out;
    if (address->sa_family == AF_INET) {
        std::memcpy(out.bytes, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, sizeof out.bytes);
        return out;
    }
    if (address->sa_family == AF_INET6) {
        out.is_ipv6 = true;
        std::memcpy(out.ipv6_bytes, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, sizeof out.ipv6_bytes);
        return out;
    }
    return std::nullopt;
}

int prefix_length_of(const ipaddress& mask) {
    int bits = 0;
    for (size_t i = 0; i < mask.size(); ++i) bits += std::popcount(mask.data()[i]);
    return bits;
}

}  // namespace qs
