#pragma once
// Where a fetch from outside may connect. Whoever names the page (a link the
// box follows, a site that redirects, a CD database's list of sites) must
// never send it to this machine or its network: loopback, private, shared,
// link-local, multicast, unspecified and reserved addresses are refused, and
// so is every network of this machine's own interfaces (a public IPv6
// prefix, say). In IPv6 the blocks that carry an IPv4 address (::/96,
// ::ffff:0:0/96, 64:ff9b::/96) are refused whole: their IPv4 part could be
// any of the above.
#include <vector>

#include "base/ipaddress.h"

namespace qs {

struct ip_network {
    ipaddress address;
    int prefix_length = 32;  // bits of the address's family
};

// The networks of this machine's interfaces, read now.
std::vector<ip_network> own_networks();

bool is_in_network(const ipaddress& address, const ip_network& network);

// Whether a fetch from outside may connect there.
bool is_outside_address(const ipaddress& address, const std::vector<ip_network>& own);
// Why it may not, as the log says it ("réseau privé (10.0.0.0/8)"); null
// when it may.
const char* refusal_reason(const ipaddress& address, const std::vector<ip_network>& own);

}  // namespace qs
