#pragma once
// A URL's host read as a browser's URL parser reads it: the one reading
// behind every comparison of a host with this machine's names and addresses
// (the Host header, a Referer, the links of outside pages). A browser takes
// "3221225986", "0xc0000202", "0300.0.2.2", "192.0.514" and "192.0.2.02" for
// 192.0.2.2, so a host compared as written would let such an address pass
// for a name.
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

}  // namespace qs
