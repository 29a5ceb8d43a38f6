/*
 * Decides whether an address may be connected to by holding every address in IPv6 form, with IPv4
 * ones mapped as ::ffff:a.b.c.d, so one array type serves both families. address_of and
 * parse_ip_address build that form from a socket address or from text, and own_networks reads each
 * interface's address with the prefix length of its netmask. is_public_destination then checks a
 * mapped address against reserved IPv4 blocks and any other address against reserved IPv6
 * prefixes. For both kinds it also refuses any network in the list it is given, which the caller
 * reads and passes in.
 */
#include "destination_rules.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace qs::relay {

namespace {

ip_address mapped(const in_addr& v4) {
    ip_address out{};
    out[10] = out[11] = 0xFF;
    std::memcpy(out.data() + 12, &v4, 4);
    return out;
}

ip_address from_v6(const in6_addr& v6) {
    ip_address out{};
    std::memcpy(out.data(), &v6, 16);
    return out;
}

bool is_mapped(const ip_address& a) {
    for (int i = 0; i < 10; ++i)
        if (a[i] != 0) return false;
    // Only the exact ::ffff:0:0/96 prefix counts as mapped; an IPv4-compatible ::a.b.c.d goes to
    // the IPv6 table and is caught by its ::/96 entry.
    return a[10] == 0xFF && a[11] == 0xFF;
}

uint32_t ipv4_of(const ip_address& a) {
    return uint32_t(a[12]) << 24 | uint32_t(a[13]) << 16 | uint32_t(a[14]) << 8 | a[15];
}

bool in_ipv4_block(uint32_t address, uint32_t block, int bits) {
    uint32_t mask = bits == 0 ? 0 : ~uint32_t(0) << (32 - bits);
    return (address & mask) == block;
}

bool is_public_ipv4(uint32_t a) {
    struct block {
        uint32_t start;
        int bits;
    };
    static const block refused[] = {
        {0x00000000, 8},   // 0.0.0.0/8 this network
        {0x0A000000, 8},   // 10/8 private
        {0x64400000, 10},  // 100.64/10 shared (carrier NAT)
        {0x7F000000, 8},   // 127/8 loopback
        {0xA9FE0000, 16},  // 169.254/16 link-local
        {0xAC100000, 12},  // 172.16/12 private
        {0xC0A80000, 16},  // 192.168/16 private
        {0xE0000000, 4},   // 224/4 multicast
        {0xF0000000, 4},   // 240/4 reserved, broadcast
    };
    for (const block& b : refused)
        if (in_ipv4_block(a, b.start, b.bits)) return false;
    return true;
}

bool starts_with_bits(const ip_address& a, const ip_address& prefix, int bits) {
    for (int i = 0; i < 16 && bits > 0; ++i, bits -= 8) {
        // Whole bytes are compared under 0xFF and the last partial byte under its high bits: for
        // fe80::/10 the second byte gets 0xC0, so fe80 to febf match and fec0 does not.
        unsigned char mask = bits >= 8 ? 0xFF : static_cast<unsigned char>(0xFF << (8 - bits));
        if ((a[i] & mask) != (prefix[i] & mask)) return false;
    }
    return true;
}

int prefix_bits(const sockaddr* netmask) {
    std::optional<ip_address> mask = address_of(netmask);
    // A netmask of another family counts as 128 bits, which covers the host's own address alone.
    if (!mask) return 128;
    int bits = 0;
    for (size_t i = netmask->sa_family == AF_INET ? 12 : 0; i < 16; ++i) bits += std::popcount((*mask)[i]);
    return netmask->sa_family == AF_INET ? 96 + bits : bits;
}

}  // namespace

std::optional<ip_address> address_of(const sockaddr* address) {
    if (!address) return std::nullopt;
    if (address->sa_family == AF_INET) return mapped(reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    if (address->sa_family == AF_INET6) return from_v6(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return std::nullopt;
}

std::optional<ip_address> parse_ip_address(const std::string& text) {
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return mapped(v4);
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return from_v6(v6);
    return std::nullopt;
}

std::vector<ip_network> own_networks() {
    std::vector<ip_network> networks;
    ifaddrs* list = nullptr;
    // When the interfaces cannot be read, the list is empty and only the fixed blocks refuse
    // addresses.
    if (getifaddrs(&list) != 0) return networks;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        std::optional<ip_address> address = address_of(entry->ifa_addr);
        if (!address) continue;
        // An interface without a netmask covers only its own address.
        networks.push_back({*address, entry->ifa_netmask ? prefix_bits(entry->ifa_netmask) : 128});
    }
    freeifaddrs(list);
    return networks;
}

bool is_public_destination(const ip_address& a, const std::vector<ip_network>& own) {
    if (is_mapped(a)) {
        if (!is_public_ipv4(ipv4_of(a))) return false;
    } else {
        struct block {
            ip_address start;
            int bits;
        };
        static const block refused[] = {
            {{}, 96},                // ::/96: unspecified, loopback, IPv4-compatible
            {{0xFE, 0x80}, 10},      // fe80::/10 link-local
            {{0xFE, 0xC0}, 10},      // fec0::/10 site-local
            {{0xFC}, 7},             // fc00::/7 unique local
            {{0xFF}, 8},             // ff00::/8 multicast
        };
        for (const block& b : refused)
            if (starts_with_bits(a, b.start, b.bits)) return false;
    }
    // Both families go through this check, because a public prefix on one of this machine's
    // interfaces passes the fixed tables.
    for (const ip_network& network : own)
        if (starts_with_bits(a, network.address, network.prefix_length)) return false;
    return true;
}

}  // namespace qs::relay
