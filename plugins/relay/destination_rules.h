#pragma once
// Where the web relay may connect. The page it fetches is named by whoever
// sends the box a link, so it must never reach this machine or its network:
// loopback, private, shared, link-local, multicast, unspecified and reserved
// addresses are refused (IPv4 and IPv6, IPv4-mapped forms included), and so is
// every network of this machine's own interfaces (a public IPv6 prefix, say).
#include <sys/socket.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qs::relay {

// An IP address in IPv6 form: IPv4 addresses are IPv4-mapped (::ffff:a.b.c.d).
using ip_address = std::array<unsigned char, 16>;

struct ip_network {
    ip_address address{};
    int prefix_length = 128;  // bits of the IPv6 form
};

// The address of an IPv4 or IPv6 socket address; none for other families.
std::optional<ip_address> address_of(const sockaddr* address);
// "10.0.0.1", "fe80::1"; none when the text is not an address.
std::optional<ip_address> parse_ip_address(const std::string& text);

// The networks of this machine's interfaces, read now.
std::vector<ip_network> own_networks();

bool is_public_destination(const ip_address& address, const std::vector<ip_network>& own);

}  // namespace qs::relay
