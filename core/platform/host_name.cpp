/*
 * Gives the computer's name and its LAN address. The name is read once, cut to 15 characters and
 * kept in a function-local static; the process ends with exit code 1 when the system gives no
 * name. The LAN lookup walks the interface list and stops at the first IPv4 interface that is up
 * and is not the loopback.
 */
#include "platform/host_name.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstdio>
#include <cstdlib>

#include "base/ipaddress.h"
#include "net/own_host.h"

namespace qs {

namespace {

constexpr size_t host_name_length = 15;

std::string read_host_name() {
    std::string name = system_host_name();
    if (name.empty()) {
        // std::_Exit ends the process at once, without running exit handlers or static
        // destructors.
        std::fprintf(stderr, "Fatal error 1001: gethostname() failed\n");
        std::_Exit(1);
    }
    if (name.size() > host_name_length) name.resize(host_name_length);
    return name;
}

}  // namespace

std::string get_host_name() {
    // A function-local static is initialized once even when several threads call this first, so
    // the name is read only once.
    static const std::string name = read_host_name();
    return name;
}

lan_interface get_lan_interface() {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return {};
    lan_interface found;
    // The loop stops once an address is found, so the first match in the system's list wins.
    for (const ifaddrs* i = interfaces; i != nullptr && found.address.empty(); i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        found.address = address_of(i->ifa_addr)->text();
        std::optional<ipaddress> mask = address_of(i->ifa_netmask);
        if (mask && !mask->is_ipv6) found.prefix_bits = prefix_length_of(*mask);
    }
    ::freeifaddrs(interfaces);
    return found;
}

std::string get_lan_address() { return get_lan_interface().address; }

}  // namespace qs
