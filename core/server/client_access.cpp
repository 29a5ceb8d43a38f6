#include "server/client_access.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/log.h"
#include "util/settings.h"

namespace qs {

namespace {

// Allowed when no Security/AuthIP is configured.
constexpr const char* builtin_client_prefix = "127.0.0.1";

// Security/AuthIP, read once for the life of the process.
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

// A refused address gets a line at most once a second; the refusals in
// between are counted and told on its next line.
constexpr std::chrono::seconds refusal_line_interval{1};
// Addresses remembered at once. A table that is full of addresses refused
// within the last second lets further addresses be logged as they come.
constexpr size_t refusal_table_limit = 4096;

struct refusal_record {
    std::chrono::steady_clock::time_point logged_at;
    int unlogged = 0;  // refusals since that line
};

std::mutex refusals_lock;
std::unordered_map<std::string, refusal_record> refusals;  // guarded by refusals_lock

void write_refusal_lines(const std::string& address, int count) {
    if (count == 1)
        write_log(log_warning, "Requête provenant de [%s] refusée", address.c_str());
    else
        write_log(log_warning, "Requête provenant de [%s] refusée (%d fois depuis la ligne précédente)",
                  address.c_str(), count);
    // Dropped before its request was read: no request line, no referer.
    write_log(log_info, "Réponse avec code %d : [%s] [%s] [%s]", 1, address.c_str(), "", "");
}

// Forgets the addresses whose last line is older than the interval; those
// with refusals still untold are answered with their count. Holds the lock.
std::vector<std::pair<std::string, int>> forget_old_refusals(std::chrono::steady_clock::time_point now) {
    std::vector<std::pair<std::string, int>> untold;
    for (auto it = refusals.begin(); it != refusals.end();) {
        if (now - it->second.logged_at < refusal_line_interval) {
            ++it;
            continue;
        }
        if (it->second.unlogged > 0) untold.emplace_back(it->first, it->second.unlogged);
        it = refusals.erase(it);
    }
    return untold;
}

}  // namespace

bool is_allowed_client(const ipaddress& client) {
    // ::1 is this PC, as 127.0.0.1 is: the addresses allowed name it so.
    std::string address = client.is_ipv6 && client.is_loopback() ? builtin_client_prefix : client.text();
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
    const std::string prefix = end == std::string::npos ? address : address.substr(0, end + 1);
    return "<AuthIP>" + prefix + "</AuthIP>";
}

void log_refused_client(const std::string& address) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::pair<std::string, int>> untold;
    int count = 1;
    {
        std::lock_guard guard(refusals_lock);
        auto found = refusals.find(address);
        if (found != refusals.end()) {
            if (now - found->second.logged_at < refusal_line_interval) {
                ++found->second.unlogged;
                return;
            }
            count += found->second.unlogged;
            found->second = {now, 0};
        } else {
            if (refusals.size() >= refusal_table_limit) untold = forget_old_refusals(now);
            if (refusals.size() < refusal_table_limit) refusals[address] = {now, 0};
        }
    }
    for (const auto& [other, other_count] : untold) write_refusal_lines(other, other_count);
    write_refusal_lines(address, count);
}

void log_connection_without_request(const std::string& address) {
    write_log(log_info, "Connexion de [%s] fermée sans requête", address.c_str());
}

}  // namespace qs
