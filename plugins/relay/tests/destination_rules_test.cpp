/*
 * Tests for the relay's destination check. is_public_destination must accept public IPv4 and IPv6
 * addresses, including IPv4-mapped ones, and refuse loopback, unspecified, private, link-local,
 * multicast and the other listed ranges. It must also refuse any network given to it as this
 * machine's own. own_networks must report loopback.
 */
#include <gtest/gtest.h>

#include "destination_rules.h"

namespace qs::relay {
namespace {

// A text that does not parse records a non-fatal failure and yields a default ip_address, so the
// remaining rows still run.
ip_address address(const std::string& text) {
    std::optional<ip_address> a = parse_ip_address(text);
    if (!a) ADD_FAILURE() << "not an address: " << text;
    return a.value_or(ip_address{});
}

TEST(RelayDestination, RefusesThisMachineAndPrivateNetworks) {
    struct row {
        const char* address;
        bool allowed;
    };
    const row rows[] = {
        {"93.184.216.34", true},
        {"8.8.8.8", true},
        {"172.15.255.255", true},
        {"172.32.0.1", true},
        {"100.63.255.255", true},
        {"2606:4700::1111", true},
        {"::ffff:8.8.8.8", true},
        {"127.0.0.1", false},
        {"127.255.255.254", false},
        {"0.0.0.0", false},
        {"0.1.2.3", false},
        {"10.1.2.3", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"192.168.1.20", false},
        {"100.64.0.1", false},
        {"169.254.169.254", false},
        {"224.0.0.251", false},
        {"239.255.255.250", false},
        {"240.0.0.1", false},
        {"255.255.255.255", false},
        {"::", false},
        {"::1", false},
        {"::127.0.0.1", false},
        {"::ffff:127.0.0.1", false},
        {"::ffff:192.168.0.1", false},
        {"fe80::1", false},
        {"febf::1", false},
        {"fec0::1", false},
        {"fc00::1", false},
        {"fd12:3456::1", false},
        {"ff02::1", false},
        {"ff05::1:3", false},
    };
    // An empty own-network list leaves only the built-in ranges to decide; streaming the address
    // names the failing row.
    for (const row& r : rows) EXPECT_EQ(is_public_destination(address(r.address), {}), r.allowed) << r.address;
}

// A public address of this machine, and its neighbours on the same network,
// are refused like loopback.
TEST(RelayDestination, RefusesTheNetworksOfThisMachine) {
    std::vector<ip_network> own = {{address("203.0.113.5"), 96 + 24}, {address("2001:db8:1:2::5"), 64}};
    EXPECT_FALSE(is_public_destination(address("203.0.113.5"), own));
    EXPECT_FALSE(is_public_destination(address("203.0.113.200"), own));
    EXPECT_TRUE(is_public_destination(address("203.0.114.1"), own));
    EXPECT_FALSE(is_public_destination(address("2001:db8:1:2::99"), own));
    EXPECT_TRUE(is_public_destination(address("2001:db8:1:3::99"), own));
}

TEST(RelayDestination, ReadsTheInterfacesOfThisMachine) {
    // Loopback is always there, as 127.0.0.1/8.
    bool loopback = false;
    // Other interfaces vary by machine, so only loopback is looked for, matched by address and by
    // the 96 + 8 prefix.
    for (const ip_network& network : own_networks())
        if (network.address == address("127.0.0.1") && network.prefix_length == 96 + 8) loopback = true;
    EXPECT_TRUE(loopback);
}

}  // namespace
}  // namespace qs::relay
