#pragma once
// A URL's host read as a browser's URL parser reads it: the one reading
// behind every comparison of a host with this machine's names and addresses
// (the Host header, a Referer, the links of outside pages). A browser takes
// "3221225986", "0xc0000202", "0300.0.2.2", "192.0.514" and "192.0.2.02" for
// 192.0.2.2, so a host compared as written would let such an address pass
// for a name.
#include <optional>
#include <string>
#include <string_view>

#include "base/ipaddress.h"

namespace qs {

enum class host_kind { name, address, invalid };

struct browser_host {
    host_kind kind = host_kind::invalid;
    std::string name;    // for a name: in lower case, without a final '.'
    ipaddress address;   // for an address
};

// Reads a host without its port:
// - an IPv6 address in brackets (or bare, as the system writes one);
// - an IPv4 address as the URL standard's IPv4 parser reads it: one to four
//   parts, each decimal, octal after a leading 0 or hexadecimal after 0x,
//   the last one filling the bytes left, a final '.' allowed;
// - otherwise a name of letters, digits and "-_.".
// Invalid: a host holding anything else (a blank, '#', '/', '?', '@', '\',
// '%', a control or non-ASCII byte...), and one whose last part is a number
// but which is no IPv4 address (a browser refuses such a URL).
browser_host read_browser_host(std::string_view host);

// Whether two hosts name the same thing as a browser reads them: the same
// name, or the same address in any of its forms. An invalid host is no
// host's equal.
bool same_browser_host(std::string_view a, std::string_view b);

// Whether the host is one of this PC's loopback addresses (127.0.0.0/8,
// ::1), in any form a browser reads ("127.1", "[::1]", "0x7f000001").
bool is_loopback_address(std::string_view host);

// An authority ("host", "host:port", "[v6]", "[v6]:port": a Host header, a
// Referer's, a setting's) cut into its host and its port. A host with more
// than one ':' and no brackets is an IPv6 address as the system writes one,
// without a port.
struct authority_parts {
    std::string_view host;  // brackets kept
    std::string_view port;  // the text after the ':', maybe empty
    bool has_port = false;  // a ':' follows the host
};
// None when a '[' is never closed, or its ']' is followed by anything but
// ':'.
std::optional<authority_parts> split_authority(std::string_view authority);

// A port's text as its number, 1 to 65535; -1 for anything else ("", "0",
// "+80", "99999").
int read_port(std::string_view text);

// A host and a port written as an authority: an IPv6 address in brackets,
// ":port" only when the port is not 0 ("[::1]:8080", "pc.lan").
std::string authority_text(std::string_view host, int port);

}  // namespace qs
