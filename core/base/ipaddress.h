#pragma once
// The one type of IP address: the server's peers, this machine's interfaces,
// the addresses a fetch connects to and the hosts a browser reads as numbers
// are all held, compared, tested for loopback and printed as this.
#include <sys/socket.h>

#include <cstddef>
#include <optional>
#include <string>

namespace qs {

// IPv4 (four bytes in network order), or IPv6 when is_ipv6 is set (sixteen
// bytes in ipv6_bytes). An IPv4 address carried in IPv6 (::ffff:a.b.c.d)
// stays IPv6 unless its reader unmaps it: a client of the dual-stack socket
// is an IPv4 client, while the address a fetch connects to is judged as it
// stands.
struct ipaddress {
    unsigned char bytes[4] = {0, 0, 0, 0};
    bool is_ipv6 = false;
    unsigned char ipv6_bytes[16] = {};

    // The bytes of its family, 4 or 16 of them.
    const unsigned char* data() const { return is_ipv6 ? ipv6_bytes : bytes; }
    size_t size() const { return is_ipv6 ? sizeof ipv6_bytes : sizeof bytes; }

    // Dotted decimal ("127.0.0.1"), or the IPv6 text form without brackets
    // ("::1").
    std::string text() const;
    // 127.0.0.0/8 or ::1: this PC.
    bool is_loopback() const;
    // ::ffff:a.b.c.d as the IPv4 address a.b.c.d; any other as it is.
    ipaddress unmapped() const;

    bool operator==(const ipaddress& other) const;
};

// The address of an IPv4 or IPv6 socket address, as it stands; none for
// other families.
std::optional<ipaddress> address_of(const sockaddr* address);

// The bits a network mask sets (24 for 255.255.255.0).
int prefix_length_of(const ipaddress& mask);

}  // namespace qs
