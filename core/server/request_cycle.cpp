// One request on a connection: overload check, parsing, client-address
// check, dispatch, and the end of the response.
#include <mutex>
#include <string>
#include <vector>

#include "net/socket_stream.h"
#include "server/connection_thread.h"
#include "server/http_request.h"
#include "server/http_server.h"
#include "util/log.h"
#include "util/settings.h"

namespace qs {

namespace {

// Allowed when no Security/AuthIP is configured.
constexpr const char* builtin_client_prefix = "127.0.0.1";

// Security/AuthIP, read once (by the first request) for the life of the process.
const std::vector<std::string>& allowed_client_prefixes() {
    static const std::vector<std::string> prefixes = [] {
        std::vector<std::string> list;
        setting_element_list elements;
        read_setting_elements(settings_file, "Security", "AuthIP", elements);
        for (const auto& element : elements)
            if (element_has_text(*element)) list.push_back(element_text(*element));
        if (list.empty()) list.push_back(builtin_client_prefix);
        return list;
    }();
    return prefixes;
}

bool is_allowed_client(const ipaddress& client) {
    // ::1 is this PC, as 127.0.0.1 is: the addresses allowed name it so.
    std::string address = client.is_ipv6 && client.is_loopback() ? builtin_client_prefix : client.text();
    for (const std::string& prefix : allowed_client_prefixes())
        if (address.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// The connection's input and output are one socket.
socket_stream* connection_of(http_request& request) { return dynamic_cast<socket_stream*>(request.output); }

// After a failure no answer is pending: what was written goes out if it can,
// and the connection closes at once.
void close_after_failure(http_request& request) {
    socket_stream* stream = connection_of(request);
    if (!stream) return;
    try {
        stream->flush();
    } catch (const estream&) {
    }
    stream->abort();
}

}  // namespace

void http_request::serve_request(const std::function<void()>& before_dispatch) {
    std::string address = client_address.text();
    try {
        if (live_client_count > client_limit) send_overloaded();
        read_request_method();
        parse_uri_and_version();
        read_request_headers();
        if (!is_allowed_client(client_address)) {
            keep_alive = false;
            write_log(log_warning, "Requête provenant de [%s] refusée", address.c_str());
            throw ehttp{1};
        }
        parse_request_uri();
        if (before_dispatch) before_dispatch();
        dispatch_request();
    } catch (const ehttp& end) {
        if (keep_alive) {
            output->flush();
            state = state_wait;
        } else {
            if (socket_stream* stream = connection_of(*this)) stream->close();
        }
        write_log(log_info, "Réponse avec code %d : [%s] [%s] [%s]", end.status, address.c_str(),
                  request_line.c_str(), referer.c_str());
    } catch (...) {
        close_after_failure(*this);
        write_log(log_error, "Erreur inconnue lors du traitement de [%s] [%s] [%s]", address.c_str(),
                  request_line.c_str(), referer.c_str());
    }
}

}  // namespace qs
