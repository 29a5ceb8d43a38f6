#pragma once
// The web relay's transfer: an outside page fetched with libcurl and written,
// filtered (util/outside_html.h), into the box's page as it arrives. Its
// relative links go through the relay again.
//
// Every connection libcurl opens, redirects included, follows the address
// policy of outside fetches (util/outside_fetch.h): a public address, unless
// the address's host is allowed by name. http and https only, at most 5
// redirects, no proxy. The transfer ends when connecting takes too long,
// when it lasts too long as a whole, when the site sends too little for too
// long, and as soon as the box has gone.
#include <functional>
#include <string>
#include <vector>

#include "base/stream.h"
#include "util/outside_failure.h"

namespace qs::relay {

struct relay_limits {
    long connect_timeout_seconds = 15;
    long total_seconds = 300;
    // Less than this many bytes a second over low_speed_seconds ends it.
    long low_speed_bytes = 1024;
    long low_speed_seconds = 30;
    // While the site is silent, the box's connection is looked at this often.
    int box_check_ms = 500;
};

constexpr long max_redirects = 5;
// The relay's own address, which the page's relative links are put after.
constexpr const char* relay_link_prefix = "/proxy?";

// How the transfer went: ok when the page arrived whole. The text is turned
// into UTF-8 from the charset the answer declares (util/outside_text.h); an
// HTTP error status, an empty answer or one that is not text is a failure,
// and nothing of it is written. `box_gone`, when given, says whether the
// box's connection has closed. A write to `out` that fails (the box went
// away) stops the transfer, and its exception is thrown again here once
// libcurl has let go: it never crosses libcurl's callbacks.
outside_outcome relay_page(const std::string& url, outstream& out, const std::vector<std::string>& allowed_hosts,
                           const relay_limits& limits = {}, const std::function<bool()>& box_gone = nullptr);

}  // namespace qs::relay
