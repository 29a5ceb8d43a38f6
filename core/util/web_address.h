#pragma once
// Addresses found in outside pages, read the way a browser reads them and
// written again in a plain form that every reader splits alike: an http or
// https address, an authority made of a host name or address and a port
// only, and a path, query and fragment with nothing a browser would read as
// another part. Anything else is refused rather than guessed at.
#include <string>
#include <string_view>

namespace qs {

// An outside page's own address, read once, against which the addresses of
// its links and pictures resolve as RFC 3986 says. Not copied: its parts
// point into its text.
class web_base {
public:
    explicit web_base(std::string url = "") { set(std::move(url)); }
    web_base(const web_base&) = delete;
    web_base& operator=(const web_base&) = delete;

    void set(std::string url);
    const std::string& url() const { return url_; }

    // The absolute address an address of the page names, written to out and
    // its host (lower case, brackets kept) to host. False when it is not an
    // http(s) address, names a user, has a host that is not a plain name
    // ([a-z0-9._-]) or address, or is relative and the base is no http(s)
    // address.
    bool resolve(std::string_view address, std::string& out, std::string& host) const;

    // An address split as a browser splits it.
    struct parts {
        std::string_view scheme, authority, path, query, fragment;
        bool has_scheme = false, has_authority = false, has_query = false, has_fragment = false;
    };

private:
    std::string url_;
    parts parts_;
};

// Whether an address names its site itself: a scheme ("http:", "mailto:")
// or "//" begins it.
bool is_absolute_address(std::string_view address);

// Whether such a host leads into this machine or its network: localhost and
// the names under it, this machine's names, and loopback, private and other
// inside addresses written in any form a browser reads ("127.1",
// "0x7f.0.0.1", "2130706433", "[::ffff:7f00:1]").
bool leads_inside(std::string_view host);

}  // namespace qs
