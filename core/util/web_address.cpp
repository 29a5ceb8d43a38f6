/*
 * Resolves the link addresses of an outside page against that page's own address, and tells
 * whether a host leads inside. split_address cuts text into scheme, authority, path, query and
 * fragment as views into the text, without decoding anything. resolve merges a reference with the
 * stored base, removes dot segments, and rewrites the authority through write_authority, which
 * admits only a plain host and port. set must run before resolve, since the views in parts_ point
 * into url_.
 */
#include "util/web_address.h"

#include <optional>

#include "net/address_policy.h"
#include "net/browser_host.h"
#include "net/own_host.h"

namespace qs {

namespace {

constexpr size_t npos = std::string_view::npos;

// These ASCII-only helpers do not depend on the locale; lower changes only 'A' to 'Z'.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

using address_parts = web_base::parts;

address_parts split_address(std::string_view text) {
    address_parts p;
    size_t at = 0;
    if (!text.empty() && is_letter(text[0])) {
        size_t end = 1;
        while (end < text.size() &&
               (is_letter(text[end]) || is_digit(text[end]) || text[end] == '+' || text[end] == '-' || text[end] == '.'))
            ++end;
        if (end < text.size() && text[end] == ':') {
            p.has_scheme = true;
            p.scheme = text.substr(0, end);
            at = end + 1;
        }
    }
    // The authority runs to the first '/', '?' or '#' and may be empty, as in "///x", while
    // has_authority still turns true.
    if (text.substr(at, 2) == "//") {
        size_t end = text.find_first_of("/?#", at + 2);
        if (end == npos) end = text.size();
        p.has_authority = true;
        p.authority = text.substr(at + 2, end - at - 2);
        at = end;
    }
    size_t end = text.find_first_of("?#", at);
    if (end == npos) end = text.size();
    p.path = text.substr(at, end - at);
    at = end;
    if (at < text.size() && text[at] == '?') {
        end = text.find('#', at);
        if (end == npos) end = text.size();
        p.has_query = true;
        p.query = text.substr(at + 1, end - at - 1);
        at = end;
    }
    // Anything left here starts with '#', since the path stopped at '?' or '#' and the query
    // stopped at '#'.
    if (at < text.size()) {
        p.has_fragment = true;
        p.fragment = text.substr(at + 1);
    }
    return p;
}

// RFC 3986 5.2.4: "." and ".." segments taken out.
std::string remove_dot_segments(std::string_view input) {
    // Text with no "/." and no leading '.' has no dot segment, so it is returned unchanged.
    if (input.find("/.") == npos && (input.empty() || input[0] != '.')) return std::string(input);
    std::string out;
    while (!input.empty()) {
        // For example, "/a/b/../c/./d" becomes "/a/c/d": "/../" drops "/b" from out, and "/./"
        // shrinks to "/".
        if (input.substr(0, 3) == "../") input.remove_prefix(3);
        else if (input.substr(0, 2) == "./") input.remove_prefix(2);
        else if (input.substr(0, 3) == "/./") input.remove_prefix(2);
        else if (input == "/.") input = "/";
        else if (input.substr(0, 4) == "/../" || input == "/..") {
            // "/.." has size 3 and becomes "/". Erasing from the last '/' drops the last segment
            // with its slash, so at the top ".." leaves out empty and never climbs above the root.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // Copies one segment together with its leading '/', up to the next '/'.
            size_t next = input.find('/', input[0] == '/' ? 1 : 0);
            if (next == npos) next = input.size();
            out.append(input.substr(0, next));
            input.remove_prefix(next);
        }
    }
    return out;
}

// Compares case-insensitively with "https", or with its first four letters when the size is 4.
// "HTTP" passes; "htt" and "httpx" do not.
bool is_http_scheme(std::string_view scheme) {
    constexpr std::string_view https = "https";
    if (scheme.size() != 4 && scheme.size() != 5) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (lower(scheme[i]) != https[i]) return false;
    return true;
}

// Writes "host[:port]" from an authority; false when it is not a plain one.
bool write_authority(std::string_view authority, std::string& out, std::string& host) {
    // A host in brackets must read as an address; any other host may hold only letters, digits,
    // '.', '-' and '_'. The port is written again as the decimal number that read_port returns,
    // and a negative number refuses the address.
    if (authority.find('@') != npos) return false;
    std::optional<authority_parts> parts = split_authority(authority);
    if (!parts) return false;
    std::string_view name = parts->host;
    if (name.empty()) return false;
    if (name[0] == '[') {
        if (read_browser_host(name).kind != host_kind::address) return false;
    } else {
        for (char c : name)
            if (!is_letter(c) && !is_digit(c) && c != '.' && c != '-' && c != '_') return false;
    }
    host.clear();
    for (char c : name) host += lower(c);
    out += host;
    if (!parts->port.empty()) {
        int number = read_port(parts->port);
        if (number < 0) return false;
        out += ':';
        out += std::to_string(number);
    }
    return true;
}

}  // namespace

// url_ is assigned before splitting because the views in parts_ point into its storage, so every
// change of the text must go through here.
void web_base::set(std::string url) {
    url_ = std::move(url);
    parts_ = split_address(url_);
}

bool web_base::resolve(std::string_view address, std::string& out, std::string& host) const {
    out.clear();
    address_parts r = split_address(address);
    const address_parts& b = parts_;
    // Relative references can use only an absolute http(s) base that has an authority.
    bool base_usable = b.has_scheme && b.has_authority && is_http_scheme(b.scheme);

    std::string_view scheme, authority, query;
    bool has_query = false;
    std::string path;
    if (r.has_scheme) {
        // "http:x" without "//" is read otherwise by every browser: refused.
        if (!is_http_scheme(r.scheme) || !r.has_authority) return false;
        scheme = r.scheme;
        authority = r.authority;
        path = remove_dot_segments(r.path);
        query = r.query;
        has_query = r.has_query;
    } else {
        if (!base_usable) return false;
        scheme = b.scheme;
        // A reference like "//host/x" takes only the base's scheme.
        if (r.has_authority) {
            authority = r.authority;
            path = remove_dot_segments(r.path);
            query = r.query;
            has_query = r.has_query;
        } else {
            authority = b.authority;
            // An empty path keeps the base path and takes the reference's query when it has one,
            // so "?q" replaces the query and "#f" keeps the base's query.
            if (r.path.empty()) {
                path = std::string(b.path);
                query = r.has_query ? r.query : b.query;
                has_query = r.has_query || b.has_query;
            } else {
                if (r.path[0] == '/') {
                    path = remove_dot_segments(r.path);
                } else {
                    // For example, base path "/a/b.html" with reference "c/../d.png" merges to
                    // "/a/c/../d.png", which becomes "/a/d.png". With no '/' in the base path, the
                    // merge starts from "/".
                    std::string merged;
                    size_t slash = b.path.rfind('/');
                    merged = slash == npos ? "/" : std::string(b.path.substr(0, slash + 1));
                    merged.append(r.path);
                    path = remove_dot_segments(merged);
                }
                query = r.query;
                has_query = r.has_query;
            }
        }
    }
    for (char c : scheme) out += lower(c);
    out += "://";
    if (!write_authority(authority, out, host)) return false;
    if (path.empty() || path[0] != '/') path.insert(0, 1, '/');
    out += path;
    if (has_query) {
        out += '?';
        out.append(query);
    }
    // The fragment comes only from the reference, never from the base.
    if (r.has_fragment) {
        out += '#';
        out.append(r.fragment);
    }
    return true;
}

bool is_absolute_address(std::string_view address) {
    address_parts parts = split_address(address);
    // "//host/x" and "mailto:x" count as absolute; "/x" and "x" do not.
    return parts.has_scheme || parts.has_authority;
}

bool leads_inside(std::string_view host) {
    browser_host read = read_browser_host(host);
    // A host that read_browser_host cannot read is treated as leading inside, so it is kept out
    // along with the inside hosts.
    if (read.kind == host_kind::invalid) return true;
    if (names_this_machine(host)) return true;
    return read.kind == host_kind::address && !is_outside_address(read.address, {});
}

}  // namespace qs
