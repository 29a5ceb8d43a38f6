/*
 * Applies the outside address policy to libcurl transfers and fetches one checked page.
 * apply_outside_policy makes open_checked_socket the handle's socket opener, so every connection,
 * the first or one after a redirect, passes through outside_refusal. Hosts listed in
 * Security/RelayHost pass at once; any other address passes only when refusal_reason finds nothing
 * against it. fetch_outside_page plugs this check into fetch_prepared, then turns libcurl's result
 * and the body into an outside_page whose reason says why it failed.
 */
#include "util/outside_fetch.h"

#include <utility>

#include "base/decimal.h"
#include "base/textmap.h"
#include "net/address_policy.h"
#include "net/browser_host.h"
#include "net/http_client.h"
#include "util/outside_text.h"
#include "util/settings.h"
#include "util/text.h"

namespace qs {

// An entry split_authority cannot read is skipped. An entry without a port matches every port;
// with one, read_port must give exactly the requested port, e.g. "localhost:8080" lets localhost
// through on 8080 but not on 80.
bool is_allowed_outside_host(const std::string& host, int port, const std::vector<std::string>& allowed_hosts) {
    for (const std::string& entry : allowed_hosts) {
        std::optional<authority_parts> parts = split_authority(entry);
        if (parts && same_browser_host(parts->host, host) && (!parts->has_port || read_port(parts->port) == port))
            return true;
    }
    return false;
}

namespace {

// Host and port of the address libcurl is about to connect to: the first
// one, or the target of the redirect it follows.
bool current_host(CURL* curl, std::string& host, int& port) {
    char* url = nullptr;
    // The effective URL is that of the request under way, which after a redirect is the new
    // target, so the check sees the host libcurl is really connecting for.
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url) return false;
    CURLU* parts = curl_url();
    char* host_text = nullptr;
    char* port_text = nullptr;
    bool ok = parts && curl_url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK &&
              curl_url_get(parts, CURLUPART_HOST, &host_text, 0) == CURLUE_OK &&
              curl_url_get(parts, CURLUPART_PORT, &port_text, CURLU_DEFAULT_PORT) == CURLUE_OK;
    if (ok) {
        host = host_text;
        port = decimal_int(port_text);
    }
    curl_free(host_text);
    curl_free(port_text);
    curl_url_cleanup(parts);
    // libcurl gives an IPv6 host in brackets; they are removed so it compares with RelayHost
    // entries and appears bare in the advice.
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return ok;
}

// Any failure of the check, an exception included, returns CURL_SOCKET_BAD so libcurl fails the
// connection instead of opening it unchecked; only a refusal is recorded, for
// read_transfer_result.
curl_socket_t open_checked_socket(void* user_data, curlsocktype purpose, curl_sockaddr* address) {
    auto* check = static_cast<outside_connection_check*>(user_data);
    try {
        std::string host;
        int port = 0;
        if (purpose != CURLSOCKTYPE_IPCXN || !current_host(check->curl, host, port)) return CURL_SOCKET_BAD;
        std::string refusal = outside_refusal(host, port, &address->addr, check->allowed_hosts);
        if (!refusal.empty()) {
            check->refusal = std::move(refusal);
            return CURL_SOCKET_BAD;
        }
    } catch (...) {
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps the socket out of programs this process starts.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

}  // namespace

std::vector<std::string> outside_hosts_allowed() {
    return read_setting_list(settings_file, "Security", "RelayHost");
}

std::string outside_refusal(const std::string& host, int port, const sockaddr* address,
                            const std::vector<std::string>& allowed_hosts) {
    // An allowed host passes before its address is looked at, so a test site on this machine can
    // be reached.
    if (is_allowed_outside_host(host, port, allowed_hosts)) return "";
    std::optional<ipaddress> destination = address_of(address);
    // An address address_of cannot read gets its own reason; refusal_reason returns null when the
    // destination may be reached.
    const char* reason = destination ? refusal_reason(*destination, own_networks()) : "adresse d'un autre type";
    if (reason == nullptr) return "";
    const std::string text = destination ? destination->text() : "?";
    return std::string("adresse ") + text + " de " + printable_text(host) + " refusée : " + reason + " ; " +
           allow_outside_host_advice(host, port);
}

std::string allow_outside_host_advice(const std::string& host, int port) {
    // A host holding a colon is an IPv6 address, offered bare: any port.
    const bool ipv6 = host.find(':') != std::string::npos;
    // Example: host "localhost", port 8080 gives "<RelayHost>localhost:8080</RelayHost>"; host
    // "::1" gives "<RelayHost>::1</RelayHost>".
    return "pour l'autoriser, ajoutez <RelayHost>" + printable_text(host) + (ipv6 ? "" : ":" + std::to_string(port)) +
           "</RelayHost> à la section Security de " + settings_file;
}

void apply_outside_policy(CURL* curl, outside_connection_check& check) {
    check.curl = curl;
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, open_checked_socket);
    // libcurl keeps the address of `check` for the callback, which is why it must outlive the
    // transfer.
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &check);
    // A proxy would make the connection the check sees the proxy's.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
}

outside_page fetch_outside_page(const std::string& url, int timeout_seconds,
                                const std::vector<std::string>& headers) {
    outside_page page;
    // Only the outcome part is assigned; body and content_type stay empty.
    static_cast<outside_outcome&>(page) = outside_outcome_for(url, timeout_seconds);
    if (page.site.empty()) {
        page.reason = outside_reason::no_address;
        return page;
    }
    outside_connection_check check;
    // The settings are read once per fetch, before any connection is opened.
    check.allowed_hosts = outside_hosts_allowed();
    // Starts empty so read_transfer_result falls back to curl_easy_strerror when libcurl writes no
    // message.
    char error_text[CURL_ERROR_SIZE] = "";
    std::string body;
    fetch_prepared(
        url, timeout_seconds, headers, body,
        [&](CURL* curl) {
            apply_outside_policy(curl, check);
            // An HTTP error status ends the transfer as CURLE_HTTP_RETURNED_ERROR, without its
            // body.
            curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
        },
        [&](CURL* curl, CURLcode result) {
            // A body cut at fetch_body_limit is still a page.
            read_transfer_result(page, curl, result == CURLE_WRITE_ERROR ? CURLE_OK : result, check.refusal,
                                 error_text);
            char* type = nullptr;
            // After redirects this is the type of the final answer.
            if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) page.content_type = type;
        });
    // The body is converted and judged only when the transfer succeeded.
    if (!page.ok()) return page;
    page.body = outside_text_to_utf8(body, page.content_type);
    if (page.body.empty()) {
        page.reason = outside_reason::empty;
    } else if (!is_text_answer(page.content_type, page.body)) {
        // A body that is_text_answer rejects is cleared, so no caller shows it by mistake.
        set_not_text(page, page.content_type);
        page.body.clear();
    }
    return page;
}

}  // namespace qs
