#include "net/address_policy.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <bit>
#include <cstring>

namespace qs {

namespace {

struct block {
    std::array<unsigned char, 16> start;
    int bits;
    const char* reason;  // as the log says it
};

bool starts_with_bits(const std::array<unsigned char, 16>& a, size_t first, const unsigned char* prefix, int bits) {
    for (size_t i = 0; bits > 0; ++i, bits -= 8) {
        unsigned char mask = bits >= 8 ? 0xFF : static_cast<unsigned char>(0xFF << (8 - bits));
        if ((a[first + i] & mask) != (prefix[i] & mask)) return false;
    }
    return true;
}

bool in_block(const ip_address& a, const block& b) {
    return a.is_ipv4 ? starts_with_bits(a.bytes, 12, b.start.data(), b.bits)
                     : starts_with_bits(a.bytes, 0, b.start.data(), b.bits);
}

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
    std::optional<ip_address> mask = address_of(netmask);
    if (!mask) return 128;
    int bits = 0;
    for (size_t i = mask->is_ipv4 ? 12 : 0; i < 16; ++i) bits += std::popcount(mask->bytes[i]);
    return bits;
}

}  // namespace

std::optional<ip_address> address_of(const sockaddr* address) {
    if (!address) return std::nullopt;
    ip_address out;
    if (address->sa_family == AF_INET) {
        out.is_ipv4 = true;
        std::memcpy(out.bytes.data() + 12, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
        return out;
    }
    if (address->sa_family == AF_INET6) {
        std::memcpy(out.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, 16);
        return out;
    }
    return std::nullopt;
}

std::string address_text(const ip_address& address) {
    char buffer[INET6_ADDRSTRLEN] = {};
    const void* bytes = address.bytes.data() + (address.is_ipv4 ? 12 : 0);
    return inet_ntop(address.is_ipv4 ? AF_INET : AF_INET6, bytes, buffer, sizeof buffer) ? buffer : "";
}

std::vector<ip_network> own_networks() {
    std::vector<ip_network> networks;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return networks;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        std::optional<ip_address> address = address_of(entry->ifa_addr);
        if (!address) continue;
        int bits = address->is_ipv4 ? 32 : 128;
        if (entry->ifa_netmask && entry->ifa_netmask->sa_family == entry->ifa_addr->sa_family)
            bits = prefix_bits(entry->ifa_netmask);
        networks.push_back({*address, bits});
    }
    freeifaddrs(list);
    return networks;
}

bool is_in_network(const ip_address& address, const ip_network& network) {
    if (address.is_ipv4 != network.address.is_ipv4) return false;
    size_t first = address.is_ipv4 ? 12 : 0;
    return starts_with_bits(address.bytes, first, network.address.bytes.data() + first, network.prefix_length);
}

const char* refusal_reason(const ip_address& address, const std::vector<ip_network>& own) {
    if (address.is_ipv4) {
        for (const block& b : refused_ipv4)
            if (in_block(address, b)) return b.reason;
    } else {
        for (const block& b : refused_ipv6)
            if (in_block(address, b)) return b.reason;
    }
    for (const ip_network& network : own)
        if (is_in_network(address, network)) return "réseau de ce PC";
    return nullptr;
}

bool is_outside_address(const ip_address& address, const std::vector<ip_network>& own) {
    return refusal_reason(address, own) == nullptr;
}

}  // namespace qs
