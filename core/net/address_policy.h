#pragma once
// Where a fetch from outside may connect. Whoever names the page (a link the
// box follows, a site that redirects, a CD database's list of sites) must
// never send it to this machine or its network: loopback, private, shared,
// link-local, multicast, unspecified and reserved addresses are refused, and
// so is every network of this machine's own interfaces (a public IPv6
// prefix, say). In IPv6 the blocks that carry an IPv4 address (::/96,
// ::ffff:0:0/96, 64:ff9b::/96) are refused whole: their IPv4 part could be
// any of the above.
#include <sys/socket.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qs {

// An IPv4 address (in the last four bytes) or an IPv6 one, as connected to:
// an IPv4-mapped IPv6 address stays IPv6.
struct ip_address {
    std::array<unsigned char, 16> bytes{};
    bool is_ipv4 = false;

    bool operator==(const ip_address&) const = default;
};

struct ip_network {
    ip_address address;
    int prefix_length = 128;  // bits of the address's family
};

// The address of an IPv4 or IPv6 socket address; none for other families.
std::optional<ip_address> address_of(const sockaddr* address);

// The address as text: "192.0.2.2", or "2001:db8::1" without brackets.
std::string address_text(const ip_address& address);

// The networks of this machine's interfaces, read now.
std::vector<ip_network> own_networks();

bool is_in_network(const ip_address& address, const ip_network& network);

// Whether a fetch from outside may connect there.
bool is_outside_address(const ip_address& address, const std::vector<ip_network>& own);
// Why it may not, as the log says it ("réseau privé (10.0.0.0/8)"); null
// when it may.
const char* refusal_reason(const ip_address& address, const std::vector<ip_network>& own);

}  // namespace qs
