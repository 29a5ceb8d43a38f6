/*
 * Reads a host the way a browser's URL parser does, so that every form of one address compares
 * equal. Brackets or any ':' mean IPv6, read through inet_pton. A last part that is a number means
 * the URL standard's IPv4 reading. Anything else must be a dotted name of allowed bytes, which is
 * stored in lower case. Comparison, the loopback check and authority splitting and writing all
 * rest on this one reading, and a host left host_kind::invalid equals nothing.
 */
#include "net/browser_host.h"

#include <arpa/inet.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "base/decimal.h"

namespace qs {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool is_name_byte(char c) {
    c = lower(c);
    return (c >= 'a' && c <= 'z') || is_digit(c) || c == '-' || c == '_' || c == '.';
}

// One part of an IPv4 address: decimal, octal after a leading 0,
// hexadecimal after 0x ("0x" alone is 0). Values past 2^32 are held at
// 2^32 + 1: too big whatever part they are.
std::optional<uint64_t> read_ipv4_number(std::string_view part) {
    if (part.empty()) return std::nullopt;
    int radix = 10;
    if (part.size() >= 2 && part[0] == '0' && lower(part[1]) == 'x') {
        part.remove_prefix(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == '0') {
        part.remove_prefix(1);
        radix = 8;
    }
    constexpr uint64_t too_big = (uint64_t(1) << 32) + 1;
    uint64_t value = 0;
    for (char c : part) {
        char d = lower(c);
        // 99 is above every radix, so a letter past f, any letter in a decimal or octal part, or
        // an 8 or 9 after a leading 0 makes the part unreadable: "08" gives none.
        int digit = is_digit(d) ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : 99;
        if (digit >= radix) return std::nullopt;
        // The min holds the value at too_big while digits keep coming, so it can never wrap
        // around.
        value = std::min(value * uint64_t(radix) + uint64_t(digit), too_big);
    }
    return value;
}

std::vector<std::string_view> split_at_dots(std::string_view host) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t dot = host.find('.');
        // find gives npos for the last part, and substr(0, npos) takes the rest. Before the pop,
        // "a.b." gives "a", "b", "", and "." gives "", "".
        parts.push_back(host.substr(0, dot));
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    // A final '.' ends the host without a part of its own.
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    return parts;
}

// Whether the browser reads the host as an IPv4 address (the URL standard's
// "ends in a number"): its last part is digits, or a number in any form.
bool ends_in_a_number(const std::vector<std::string_view>& parts) {
    std::string_view last = parts.back();
    if (last.empty()) return false;
    bool digits = true;
    for (char c : last) digits = digits && is_digit(c);
    // A last part of plain digits counts even when it is no valid number. So "a.09" goes to
    // read_ipv4, fails as octal, and the host is invalid rather than a name.
    return digits || read_ipv4_number(last).has_value();
}

std::optional<ipaddress> read_ipv4(const std::vector<std::string_view>& parts) {
    if (parts.size() > 4) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::optional<uint64_t> number = read_ipv4_number(parts[i]);
        if (!number) return std::nullopt;
        bool last = i + 1 == parts.size();
        // The last part fills the bytes the others left.
        uint64_t limit = last ? uint64_t(1) << (8 * (5 - parts.size())) : 256;
        if (*number >= limit) return std::nullopt;
        value = last ? value + *number : value + (*number << (8 * (3 - i)));
    }
    ipaddress out;
    // The bytes are written high byte first, the order in which the address is read.
    for (int byte = 0; byte < 4; ++byte) out.bytes[byte] = static_cast<unsigned char>(value >> (8 * (3 - byte)));
    return out;
}

browser_host ipv6_host(std::string_view text) {
    browser_host out;
    // inet_pton needs a zero-ended string, which the view may lack.
    std::string inside(text);
    if (inet_pton(AF_INET6, inside.c_str(), out.address.ipv6_bytes) == 1) {
        out.kind = host_kind::address;
        out.address.is_ipv6 = true;
    }
    return out;
}

}  // namespace

browser_host read_browser_host(std::string_view host) {
    if (host.empty()) return {};
    if (host.front() == '[') {
        // Brackets with nothing inside ("[]") are invalid.
        if (host.size() < 3 || host.back() != ']') return {};
        return ipv6_host(host.substr(1, host.size() - 2));
    }
    // Any ':' outside brackets is read as IPv6, so "pc:80" is invalid here. Ports must be cut off
    // first with split_authority.
    if (host.find(':') != std::string_view::npos) return ipv6_host(host);
    for (char c : host)
        if (!is_name_byte(c)) return {};

    std::vector<std::string_view> parts = split_at_dots(host);
    browser_host out;
    if (ends_in_a_number(parts)) {
        std::optional<ipaddress> address = read_ipv4(parts);
        if (!address) return out;
        out.kind = host_kind::address;
        out.address = *address;
        return out;
    }
    // An empty part ("a..b", ".a") is no name a browser resolves.
    for (std::string_view part : parts)
        if (part.empty()) return out;
    // The parts are joined again with single dots and lowered, so "PC.Lan." becomes "pc.lan".
    out.kind = host_kind::name;
    for (std::string_view part : parts) {
        if (!out.name.empty()) out.name += '.';
        for (char c : part) out.name += lower(c);
    }
    return out;
}

bool same_browser_host(std::string_view a, std::string_view b) {
    browser_host first = read_browser_host(a), second = read_browser_host(b);
    if (first.kind != second.kind) return false;
    if (first.kind == host_kind::name) return first.name == second.name;
    // Two invalid hosts reach this line with equal kinds and are still unequal.
    return first.kind == host_kind::address && first.address == second.address;
}

bool is_loopback_address(std::string_view host) {
    browser_host read = read_browser_host(host);
    return read.kind == host_kind::address && read.address.is_loopback();
}

std::optional<authority_parts> split_authority(std::string_view authority) {
    authority_parts out;
    out.host = authority;
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        out.host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (rest.empty()) return out;
        if (rest.front() != ':') return std::nullopt;
        out.has_port = true;
        out.port = rest.substr(1);
        return out;
    }
    size_t colon = authority.find(':');
    // With no ':' the whole authority is the host. With two or more it is a bare IPv6 address,
    // also taken whole and without a port.
    if (colon == std::string_view::npos || authority.find(':', colon + 1) != std::string_view::npos) return out;
    out.host = authority.substr(0, colon);
    out.has_port = true;
    // The port text may be empty ("pc:") with has_port still set; read_port then gives the
    // verdict.
    out.port = authority.substr(colon + 1);
    return out;
}

int read_port(std::string_view text) {
    int port = decimal_int(text);
    return port >= 1 && port <= 65535 ? port : -1;
}

std::string authority_text(std::string_view host, int port) {
    // find runs first, so an empty host never reaches front().
    const bool bare_ipv6 = host.find(':') != std::string_view::npos && host.front() != '[';
    std::string out = bare_ipv6 ? "[" + std::string(host) + "]" : std::string(host);
    if (port != 0) out += ":" + std::to_string(port);
    return out;
}

}  // namespace qs
