/*
 * Tells whether a host or an authority names this machine. It matches loopback addresses, the
 * interfaces' own addresses, localhost names, the system host name with and without ".local", and
 * extra names kept in a process slot. Interface addresses come from own_networks through a cache
 * that is read again at most once a second under its mutex, while the system name is read once.
 * The extra names live in a slot under its own lock: set_extra_server_names replaces them as a
 * whole, and the matching and listing calls read them. names_answered lists the same names,
 * optionally with the extra names and the interface addresses written as authorities.
 */
#include "net/own_host.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "net/address_policy.h"
#include "net/browser_host.h"
#include "net/process_slots.h"

namespace qs {

namespace {

// The interfaces' addresses, read again when an address is not among them
// (an address got since), at most once a second.
class own_addresses {
public:
    bool contains(const ipaddress& address) {
        std::lock_guard guard(lock_);
        // A hit needs no reading. A miss reads the list again at most once a second, so an address
        // obtained since the last read is found within a second, and repeated misses do not list
        // the interfaces every time.
        if (find(address)) return true;
        if (!read_if_due()) return false;
        return find(address);
    }

    std::vector<ipaddress> all() {
        std::lock_guard guard(lock_);
        read_if_due();
        return addresses_;
    }

private:
    // Holds the lock. Whether the list was read again.
    bool read_if_due() {
        auto now = std::chrono::steady_clock::now();
        // read_ is false at first, so the first call always reads, whatever read_at_ holds.
        if (read_ && now - read_at_ < std::chrono::seconds(1)) return false;
        addresses_.clear();
        // Only the addresses are kept and the prefixes are dropped, so matching is by exact
        // address.
        for (const ip_network& network : own_networks()) addresses_.push_back(network.address);
        read_ = true;
        read_at_ = now;
        return true;
    }

    bool find(const ipaddress& address) const {
        for (const ipaddress& own : addresses_)
            if (own == address) return true;
        return false;
    }

    std::mutex lock_;  // guards the fields below
    std::vector<ipaddress> addresses_;
    bool read_ = false;
    std::chrono::steady_clock::time_point read_at_;
};

own_addresses& addresses() {
    // A function-local static is built once, on first use, even with many threads calling.
    static own_addresses cache;
    return cache;
}

qs_server_names_slot& names_slot() { return QS_PROGRAM_SLOT(qs_process_server_names_slot); }

bool is_extra_server_name(const std::string& name) {
    qs_server_names_slot& slot = names_slot();
    slot_lock guard(slot.lock);
    for (unsigned i = 0; i < slot.count; ++i)
        if (name == slot.names[i]) return true;
    return false;
}

std::string own_name() {
    // The name is read once per process, so a host name changed later is not seen. A system name
    // that reads as an address, or as invalid, gives an empty name, which nothing matches.
    static const std::string name = [] {
        browser_host read = read_browser_host(system_host_name());
        return read.kind == host_kind::name ? read.name : std::string();
    }();
    return name;
}

}  // namespace

std::string system_host_name() {
    char buffer[HOST_NAME_MAX + 2] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return "";
    return buffer;  // the zero at the end is ours, even if the name was cut
}

bool names_this_machine(std::string_view host) {
    browser_host read = read_browser_host(host);
    // An address matches when it is loopback or exactly an interface's address; other addresses of
    // the interface's network do not match.
    if (read.kind == host_kind::address) return read.address.is_loopback() || addresses().contains(read.address);
    if (read.kind != host_kind::name) return false;
    const std::string& name = read.name;
    // Names arrive lowered and without a final '.', so "LOCALHOST." and "a.localhost" both match.
    if (name == "localhost" || name.ends_with(".localhost")) return true;
    const std::string& own = own_name();
    if (!own.empty() && (name == own || name == own + ".local")) return true;
    return is_extra_server_name(name);
}

bool names_this_server(std::string_view authority) {
    std::optional<authority_parts> parts = split_authority(authority);
    // When a ':' is written, the port must be 1 to 65535, so "pc:" and "pc:0" name no server.
    if (!parts || (parts->has_port && read_port(parts->port) < 0)) return false;
    return names_this_machine(parts->host);
}

std::vector<std::string> set_extra_server_names(const std::vector<std::string>& names) {
    std::vector<std::string> refused;
    qs_server_names_slot& slot = names_slot();
    slot_lock guard(slot.lock);
    // count is reset under the lock, so the call replaces the whole list, and readers, who take
    // the same lock, never see it half-written.
    slot.count = 0;
    for (const std::string& given : names) {
        browser_host read = read_browser_host(given);
        // Refused names are returned as given. Kept names are stored in the lowered form
        // read_browser_host gives, duplicates included.
        if (read.kind != host_kind::name || read.name.size() > max_server_name_size ||
            slot.count == max_extra_server_names) {
            refused.push_back(given);
            continue;
        }
        // The + 1 copies the terminating zero too.
        std::memcpy(slot.names[slot.count], read.name.c_str(), read.name.size() + 1);
        ++slot.count;
    }
    return refused;
}

std::vector<std::string> extra_server_names() {
    std::vector<std::string> names;
    qs_server_names_slot& slot = names_slot();
    slot_lock guard(slot.lock);
    for (unsigned i = 0; i < slot.count; ++i) names.emplace_back(slot.names[i]);
    return names;
}

std::vector<std::string> names_answered(bool extra_names_and_addresses) {
    std::vector<std::string> names = {"localhost"};
    const std::string& own = own_name();
    if (!own.empty() && own != "localhost") {
        names.push_back(own);
        names.push_back(own + ".local");
    }
    if (!extra_names_and_addresses) return names;
    for (const std::string& extra : extra_server_names()) names.push_back(extra);
    for (const ipaddress& address : addresses().all()) {
        std::string text = address.text();
        if (text.empty() || (address.is_loopback() && text != "127.0.0.1" && text != "::1")) continue;
        // authority_text puts an IPv6 address in brackets: "fe80::1" becomes "[fe80::1]".
        names.push_back(authority_text(text, 0));
    }
    return names;
}

}  // namespace qs
