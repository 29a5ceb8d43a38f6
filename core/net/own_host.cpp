#include "net/own_host.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <mutex>
#include <vector>

#include "base/decimal.h"
#include "base/textmap.h"
#include "net/address_policy.h"

namespace qs {

namespace {

// The interfaces' addresses, read again when an address is not among them
// (an address got since), at most once a second.
class own_addresses {
public:
    bool contains(const ip_address& address) {
        std::lock_guard guard(lock_);
        if (find(address)) return true;
        auto now = std::chrono::steady_clock::now();
        if (read_ && now - read_at_ < std::chrono::seconds(1)) return false;
        addresses_.clear();
        for (const ip_network& network : own_networks()) addresses_.push_back(network.address);
        read_ = true;
        read_at_ = now;
        return find(address);
    }

private:
    bool find(const ip_address& address) const {
        for (const ip_address& own : addresses_)
            if (own == address) return true;
        return false;
    }

    std::mutex lock_;  // guards the fields below
    std::vector<ip_address> addresses_;
    bool read_ = false;
    std::chrono::steady_clock::time_point read_at_;
};

own_addresses& addresses() {
    static own_addresses cache;
    return cache;
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool is_loopback(const ip_address& address) {
    return address.is_ipv4 ? address.bytes[12] == 127 : address == *parse_ip_address("::1");
}

}  // namespace

std::string system_host_name() {
    char buffer[HOST_NAME_MAX + 2] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return "";
    return buffer;  // the zero at the end is ours, even if the name was cut
}

bool names_this_machine(std::string_view host) {
    std::string name = to_lower_ascii(host);
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (name.empty()) return false;
    if (name == "localhost" || ends_with(name, ".localhost")) return true;
    static const std::string own_name = to_lower_ascii(system_host_name());
    if (!own_name.empty() && (name == own_name || name == own_name + ".local")) return true;
    std::optional<ip_address> address = parse_ip_address(name);
    return address && (is_loopback(*address) || addresses().contains(*address));
}

bool names_this_server(std::string_view authority) {
    std::string_view host = authority;
    std::string_view port_text;
    bool has_port = false;
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            has_port = true;
            port_text = rest.substr(1);
        }
    } else if (size_t colon = authority.find(':');
               colon != std::string_view::npos && authority.find(':', colon + 1) == std::string_view::npos) {
        // One colon: a name or an IPv4 address and its port (more: a bare IPv6 address).
        host = authority.substr(0, colon);
        has_port = true;
        port_text = authority.substr(colon + 1);
    }
    if (has_port) {
        int port = decimal_int(port_text);
        if (port < 1 || port > 65535) return false;
    }
    return names_this_machine(host);
}

}  // namespace qs
