#pragma once
#include <string>

namespace qs {

// The computer's name, read once and kept for the life of the process; cut to
// its first 15 characters.
std::string get_host_name();

// The IPv4 address other machines of the LAN reach this one by: that of the
// first interface that is up and not the loopback; "" when there is none.
std::string get_lan_address();

}  // namespace qs
