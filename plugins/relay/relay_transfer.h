#pragma once
// The web relay's transfer: an outside page fetched with libcurl and written,
// scripts removed, into the box's page as it arrives.
//
// Every connection libcurl opens, redirects included, goes to a public
// address only (destination_rules.h), unless the address's host is named in
// `allowed_hosts` (a test setting). http and https only, at most 5 redirects,
// no proxy, and the transfer ends when connecting or the body stalls too long.
#include <string>
#include <vector>

#include "base/stream.h"

namespace qs::relay {

struct relay_limits {
    long connect_timeout_seconds = 15;
    // The transfer ends when less than a byte a second arrives for this long.
    long stall_timeout_seconds = 30;
};

constexpr long max_redirects = 5;

// True when the page arrived whole. A write to `out` that fails (the box
// went away) stops the transfer, and its exception is thrown again here once
// libcurl has let go: it never crosses libcurl's callbacks.
bool relay_page(const std::string& url, outstream& out, const std::vector<std::string>& allowed_hosts,
                const relay_limits& limits = {});

// Host names of Security/RelayHost, which the relay may reach wherever they are.
std::vector<std::string> allowed_relay_hosts();

}  // namespace qs::relay
