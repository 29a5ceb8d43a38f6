/*
 * Decides whether an outside fetch may connect to an address. refusal_reason checks the fixed IPv4
 * or IPv6 blocks of the address's family first, then the networks own_networks read from this
 * machine's interfaces. is_outside_address is true only when no reason is found. Both checks use
 * starts_with_bits, a prefix compare over the address bytes, and the caller passes the own
 * networks in.
 */
#include "net/address_policy.h"

#include <ifaddrs.h>

#include <algorithm>
#include <array>

namespace qs {

namespace {

struct block {
    std::array<unsigned char, 16> start;
    int bits;
    const char* reason;  // as the log says it
};

bool starts_with_bits(const unsigned char* a, const unsigned char* prefix, int bits) {
    for (size_t i = 0; bits > 0; ++i, bits -= 8) {
        unsigned char mask = bits >= 8 ? 0xFF : static_cast<unsigned char>(0xFF << (8 - bits));
        if ((a[i] & mask) != (prefix[i] & mask)) return false;
    }
    return true;
}

bool in_block(const ipaddress& a, const block& b) { return starts_with_bits(a.data(), b.start.data(), b.bits); }

const block refused_ipv4[] = {
    // 0.0.0.0 reaches this host
    {{0}, 8, "adresse de ce réseau (0.0.0.0/8)"},
    {{10}, 8, "réseau privé (10.0.0.0/8)"},
    {{100, 64}, 10, "réseau partagé d'opérateur (100.64.0.0/10)"},
    {{127}, 8, "adresse de bouclage de ce PC (127.0.0.0/8)"},
    {{169, 254}, 16, "adresse de lien local (169.254.0.0/16)"},
    {{172, 16}, 12, "réseau privé (172.16.0.0/12)"},
    {{192, 168}, 16, "réseau privé (192.168.0.0/16)"},
    {{224}, 4, "adresse de multidiffusion (224.0.0.0/4)"},
    {{240}, 4, "adresse réservée ou de diffusion (240.0.0.0/4)"},
};

const block refused_ipv6[] = {
    {{}, 96, "adresse non spécifiée, de bouclage ou IPv4 (::/96)"},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 96, "adresse IPv4 dans IPv6 (::ffff:0:0/96)"},
    {{0x00, 0x64, 0xFF, 0x9B}, 96, "adresse IPv4 par NAT64 (64:ff9b::/96)"},
    {{0xFC}, 7, "réseau local unique (fc00::/7)"},
    {{0xFE, 0x80}, 10, "adresse de lien local (fe80::/10)"},
    {{0xFE, 0xC0}, 10, "adresse de site local (fec0::/10)"},
    {{0xFF}, 8, "adresse de multidiffusion (ff00::/8)"},
};

int prefix_bits(const sockaddr* netmask) {
    std::optional<ipaddress> mask = address_of(netmask);
    // A netmask that address_of cannot read counts as a full-length prefix. is_in_network clamps
    // that 128 to 32 for an IPv4 network.
    return mask ? prefix_length_of(*mask) : 128;
}

}  // namespace

std::vector<ip_network> own_networks() {
    std::vector<ip_network> networks;
    ifaddrs* list = nullptr;
    // When the interfaces cannot be listed the result is empty, and only the fixed blocks are
    // refused.
    if (getifaddrs(&list) != 0) return networks;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        std::optional<ipaddress> address = address_of(entry->ifa_addr);
        if (!address) continue;
        // Without a netmask of the address's own family, the network is the single address: 32 or
        // 128 bits.
        int bits = int(address->size()) * 8;
        if (entry->ifa_netmask && entry->ifa_netmask->sa_family == entry->ifa_addr->sa_family)
            bits = prefix_bits(entry->ifa_netmask);
        networks.push_back({*address, bits});
    }
    freeifaddrs(list);
    return networks;
}

bool is_in_network(const ipaddress& address, const ip_network& network) {
    if (address.is_ipv6 != network.address.is_ipv6) return false;
    // The min keeps the compare within the address's bytes, so a prefix longer than the family
    // (such as 128 on IPv4) reads as the whole address.
    const int bits = std::min(network.prefix_length, int(address.size()) * 8);
    return starts_with_bits(address.data(), network.address.data(), bits);
}

const char* refusal_reason(const ipaddress& address, const std::vector<ip_network>& own) {
    if (address.is_ipv6) {
        for (const block& b : refused_ipv6)
            if (in_block(address, b)) return b.reason;
    } else {
        for (const block& b : refused_ipv4)
            if (in_block(address, b)) return b.reason;
    }
    for (const ip_network& network : own)
        if (is_in_network(address, network)) return "réseau de ce PC";
    return nullptr;
}

bool is_outside_address(const ipaddress& address, const std::vector<ip_network>& own) {
    return refusal_reason(address, own) == nullptr;
}

}  // namespace qs
