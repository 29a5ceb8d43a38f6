#include "relay_transfer.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <exception>

#include "base/textmap.h"
#include "destination_rules.h"
#include "net/http_client.h"
#include "util/script_filter.h"
#include "util/settings.h"

namespace qs::relay {

namespace {

struct transfer {
    CURL* curl = nullptr;
    outstream* out = nullptr;
    script_filter filter;
    std::exception_ptr failure;
    const std::vector<std::string>* allowed_hosts = nullptr;
};

// Host of the address libcurl is about to connect to: the first one, or the
// target of the redirect it follows.
std::string current_host(CURL* curl) {
    char* url = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url) return "";
    std::string host;
    CURLU* parts = curl_url();
    char* text = nullptr;
    if (parts && curl_url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_HOST, &text, 0) == CURLUE_OK) {
        host = text;
        curl_free(text);
    }
    curl_url_cleanup(parts);
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

bool allows(transfer& t, const sockaddr* address) {
    if (!t.allowed_hosts->empty()) {
        std::string host = current_host(t.curl);
        for (const std::string& allowed : *t.allowed_hosts)
            if (equal_ignoring_case(host, allowed)) return true;
    }
    std::optional<ip_address> destination = address_of(address);
    return destination && is_public_destination(*destination, own_networks());
}

// libcurl's socket maker: the check sees the very address it connects to,
// at every connection.
curl_socket_t open_checked_socket(void* user_data, curlsocktype purpose, curl_sockaddr* address) {
    auto* t = static_cast<transfer*>(user_data);
    try {
        if (purpose != CURLSOCKTYPE_IPCXN || !allows(*t, &address->addr)) return CURL_SOCKET_BAD;
    } catch (...) {
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Writes the body to the response as it arrives. A box that went away makes
// the write throw: the exception is kept for after the transfer, and the
// short count ends it.
size_t write_body_to_response(char* data, size_t size, size_t count, void* user_data) {
    size_t bytes = size * count;
    auto* t = static_cast<transfer*>(user_data);
    if (!t || !t->out) return bytes;
    try {
        t->out->put(t->filter.feed(std::string_view(data, bytes)));
        return bytes;
    } catch (...) {
        t->failure = std::current_exception();
        return bytes == 0 ? 1 : 0;  // any count but the one given ends the transfer
    }
}

}  // namespace

bool relay_page(const std::string& url, outstream& out, const std::vector<std::string>& allowed_hosts,
                const relay_limits& limits) {
    transfer t;
    t.out = &out;
    t.allowed_hosts = &allowed_hosts;
    t.curl = new_http_handle(url, 0);
    if (!t.curl) return false;
    curl_easy_setopt(t.curl, CURLOPT_WRITEFUNCTION, write_body_to_response);
    curl_easy_setopt(t.curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.curl, CURLOPT_OPENSOCKETFUNCTION, open_checked_socket);
    curl_easy_setopt(t.curl, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(t.curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(t.curl, CURLOPT_MAXREDIRS, max_redirects);
    // A proxy would make the connection the check sees the proxy's.
    curl_easy_setopt(t.curl, CURLOPT_PROXY, "");
    curl_easy_setopt(t.curl, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_seconds);
    curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_TIME, limits.stall_timeout_seconds);
    CURLcode result = curl_easy_perform(t.curl);
    curl_easy_cleanup(t.curl);
    if (t.failure) std::rethrow_exception(t.failure);
    out.put(t.filter.finish());
    return result == CURLE_OK;
}

std::vector<std::string> allowed_relay_hosts() {
    std::vector<std::string> hosts;
    setting_element_list elements;
    read_setting_elements(settings_file, "Security", "RelayHost", elements);
    for (const auto& element : elements)
        if (element_has_text(*element)) hosts.push_back(element_text(*element));
    return hosts;
}

}  // namespace qs::relay
