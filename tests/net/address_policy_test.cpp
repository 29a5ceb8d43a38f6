/*
 * Checks `is_outside_address`, which decides whether an address lies beyond this machine and its
 * networks. A table of single addresses runs against the fixed ranges alone, a list of this
 * machine's networks with prefix lengths is checked next, and `own_networks` reads the real
 * interfaces. Each address is written as text and read through `read_browser_host`, so every row
 * also passes through the host reader.
 */
#include <gtest/gtest.h>

#include "net/address_policy.h"
#include "net/browser_host.h"

namespace qs {
namespace {

// A row that reads as a name or as invalid adds a failure, yet `read.address` is still returned,
// so the rest of the table runs and the failing row is named.
ipaddress address(const std::string& text) {
    browser_host read = read_browser_host(text);
    if (read.kind != host_kind::address) ADD_FAILURE() << "not an address: " << text;
    return read.address;
}

TEST(AddressPolicy, RefusesThisMachineAndInsideNetworks) {
    struct row {
        const char* address;
        bool outside;
    };
    const row rows[] = {
        {"93.184.216.34", true},
        {"8.8.8.8", true},
        {"172.15.255.255", true},
        {"172.32.0.1", true},
        {"100.63.255.255", true},
        {"100.128.0.1", true},
        {"223.255.255.255", true},
        {"2606:4700::1111", true},
        {"2001:db8::1", true},
        {"127.0.0.1", false},        // loopback
        {"127.255.255.254", false},
        {"0.0.0.0", false},          // unspecified, this network
        {"0.1.2.3", false},
        {"10.1.2.3", false},         // private
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"192.168.1.20", false},
        {"100.64.0.1", false},       // shared
        {"100.127.255.255", false},
        {"169.254.169.254", false},  // link-local
        {"224.0.0.251", false},      // multicast
        {"239.255.255.250", false},
        {"240.0.0.1", false},        // reserved
        {"255.255.255.255", false},
        {"::", false},               // ::/96
        {"::1", false},
        {"::127.0.0.1", false},
        {"::8.8.8.8", false},
        {"::ffff:127.0.0.1", false},  // ::ffff:0:0/96, whatever IPv4 address it carries
        {"::ffff:8.8.8.8", false},
        {"64:ff9b::7f00:1", false},   // 64:ff9b::/96
        {"64:ff9b::808:808", false},
        {"fc00::1", false},           // fc00::/7
        {"fd12:3456::1", false},
        {"fe80::1", false},           // fe80::/10
        {"febf::1", false},
        {"fec0::1", false},
        {"ff02::1", false},           // ff00::/8
        {"ff05::1:3", false},
    };
    // The empty list gives no networks of this machine, so only the fixed ranges decide each row.
    for (const row& r : rows) EXPECT_EQ(is_outside_address(address(r.address), {}), r.outside) << r.address;
}

// A public address of this machine, and its neighbours on the same network,
// are refused like loopback.
TEST(AddressPolicy, RefusesTheNetworksOfThisMachine) {
    std::vector<ip_network> own = {{address("203.0.113.5"), 24}, {address("2001:db8:1:2::5"), 64}};
    EXPECT_FALSE(is_outside_address(address("203.0.113.5"), own));
    EXPECT_FALSE(is_outside_address(address("203.0.113.200"), own));
    EXPECT_TRUE(is_outside_address(address("203.0.114.1"), own));
    EXPECT_FALSE(is_outside_address(address("2001:db8:1:2::99"), own));
    EXPECT_TRUE(is_outside_address(address("2001:db8:1:3::99"), own));
}

TEST(AddressPolicy, ReadsTheInterfacesOfThisMachine) {
    // Loopback is always there, as 127.0.0.1/8.
    bool loopback = false;
    // The other interfaces differ from machine to machine, so only the loopback network is looked
    // for.
    for (const ip_network& network : own_networks())
        if (network.address == address("127.0.0.1") && network.prefix_length == 8) loopback = true;
    EXPECT_TRUE(loopback);
}

}  // namespace
}  // namespace qs
