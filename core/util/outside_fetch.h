#pragma once
// Every fetch from an outside site (the web relay, weather, TV listings,
// lyrics, the CD database's master, sites and gateway) follows one address
// policy (net/address_policy.h), checked on the address each connection is
// actually opened to, redirects included: libcurl opens its sockets through
// the check. Security/RelayHost names hosts ("name", or "name:port" for that
// port only) that may be reached wherever they are: test sites on this
// machine. No proxy is used, since the check would then see the proxy.
#include <curl/curl.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "util/outside_failure.h"

namespace qs {

// The entries of Security/RelayHost.
std::vector<std::string> outside_hosts_allowed();

// Whether Security/RelayHost names that host (and port): an entry is a host
// with a port or without one (any port), an IPv6 address in brackets or bare.
bool is_allowed_outside_host(const std::string& host, int port, const std::vector<std::string>& allowed_hosts);

// The line that lets a host through, as the log offers it: "pour
// l'autoriser, ajoutez <RelayHost>host:port</RelayHost> à la section Security
// de Quillstream.xml" (an IPv6 address bare, which lets it through on any
// port).
std::string allow_outside_host_advice(const std::string& host, int port);
// Why a connection to `address`, for the host and port an address names, may
// not be opened (an allowed host may be reached anywhere, any other only
// outside), for the log: the address, the host, the reason and the setting
// that would let it through; "" when it may be opened.
std::string outside_refusal(const std::string& host, int port, const sockaddr* address,
                            const std::vector<std::string>& allowed_hosts);

// The check a libcurl handle opens its connections through; it must outlive
// the transfer.
struct outside_connection_check {
    CURL* curl = nullptr;
    std::vector<std::string> allowed_hosts;
    std::string refusal;  // outside_refusal of the last connection refused, "" when none
};

// Sets the check on a handle (and no proxy): every connection it opens, the
// first and those of redirects, is to an address the policy allows.
void apply_outside_policy(CURL* curl, outside_connection_check& check);

// A page of an outside site, fetched with the policy and the allowed hosts
// of the settings: redirects followed (net/http_client.h), an HTTP error
// status a failure (its body is not read), the body turned into UTF-8
// (util/outside_text.h). A body that is empty or not text is a failure too.
struct outside_page : outside_outcome {
    std::string body;
    std::string content_type;  // of the final answer
};
outside_page fetch_outside_page(const std::string& url, int timeout_seconds,
                                const std::vector<std::string>& headers = {});

}  // namespace qs
