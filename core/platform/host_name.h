#pragma once
#include <string>

namespace qs {

// The computer's name, read once and kept for the life of the process; cut to
// its first 15 characters.
std::string get_host_name();

// The IPv4 address other machines of the LAN reach this one by: that of the
// first interface that is up and not the loopback; "" when there is none.
std::string get_lan_address();

// That address with the length of its network's prefix (24 for a
// 255.255.255.0 mask); 0 bits when the mask is unknown.
struct lan_interface {
    std::string address;
    int prefix_bits = 0;
};
lan_interface get_lan_interface();

}  // namespace qs
