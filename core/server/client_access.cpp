#include "server/client_access.h"

#include <algorithm>
#include <vector>

#include "server/refusal_log.h"
#include "util/log.h"
#include "util/settings.h"

namespace qs {

namespace {

// Allowed when no Security/AuthIP is configured.
constexpr const char* builtin_client_prefix = "127.0.0.1";

// Security/AuthIP, read once for the life of the process.
const std::vector<std::string>& allowed_client_prefixes() {
    // The static is set up once, by the first caller; later edits to the settings file are not
    // seen until the process starts again.
    static const std::vector<std::string> prefixes = [] {
        std::vector<std::string> list = read_setting_list(settings_file, "Security", "AuthIP");
        if (list.empty()) list.push_back(builtin_client_prefix);
        return list;
    }();
    return prefixes;
}

void write_refusal_lines(const std::string& address, int count) {
    if (count == 1)
        write_log(log_warning, "Requête provenant de [%s] refusée", address.c_str());
    else
        write_log(log_warning, "Requête provenant de [%s] refusée (%d fois depuis la ligne précédente)",
                  address.c_str(), count);
    // Dropped before its request was read: no request line, no referer.
    write_log(log_info, "Réponse avec code %d : [%s] [%s] [%s]", 1, address.c_str(), "", "");
}

}  // namespace

bool is_allowed_client(const ipaddress& client) {
    // ::1 is this PC, as 127.0.0.1 is: the addresses allowed name it so.
    std::string address = client.is_ipv6 && client.is_loopback() ? builtin_client_prefix : client.text();
    // A plain text prefix test; the first prefix that matches lets the client in, and an address
    // that matches none is refused.
    for (const std::string& prefix : allowed_client_prefixes())
        if (address.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

std::string authip_line_for(const std::string& address, int prefix_bits) {
    int bytes = std::clamp(prefix_bits / 8, 1, 3);
    size_t end = 0;
    for (size_t from = 0;; from = end + 1) {
        end = address.find('.', from);
        if (end == std::string::npos || --bytes == 0) break;
    }
    // When the address has fewer dots than bytes asks for, end is npos and the whole address
    // becomes the prefix.
    const std::string prefix = end == std::string::npos ? address : address.substr(0, end + 1);
    return "<AuthIP>" + prefix + "</AuthIP>";
}

void log_refused_client(const std::string& address) {
    static refusal_log refusals(write_refusal_lines);
    refusals.refused(address);
}

void log_connection_without_request(const std::string& address) {
    write_log(log_info, "Connexion de [%s] fermée sans requête", address.c_str());
}

}  // namespace qs
