#include "server/refusal_log.h"

#include <utility>
#include <vector>

#include "server/process_slots.h"
#include "util/log.h"

namespace qs {

namespace {

// Keys remembered at once. A table that is full of keys refused within the
// last interval lets further keys be logged as they come.
constexpr size_t table_limit = 4096;

// The repeats are not worth a count: the line says what a lookup met.
void write_error_line(const std::string& line, int) { write_log(log_error, "%s", line.c_str()); }

}  // namespace

void log_error_once_a_minute_here(const std::string& line) {
    static refusal_log lines(write_error_line, std::chrono::minutes(1));
    lines.refused(line);
}

void log_error_once_a_minute(const std::string& line) { QS_PROGRAM_SLOT(qs_process_minute_log_slot).write(line); }

void refusal_log::refused(const std::string& key) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::pair<std::string, int>> untold;
    int count = 1;
    {
        std::lock_guard guard(lock_);
        auto found = records_.find(key);
        if (found != records_.end()) {
            if (now - found->second.logged_at < interval_) {
                ++found->second.unlogged;
                return;
            }
            count += found->second.unlogged;
            found->second = {now, 0};
        } else {
            if (records_.size() >= table_limit) {
                // Forgets the keys whose last line is older than the
                // interval; those with refusals still untold are told now.
                for (auto it = records_.begin(); it != records_.end();) {
                    if (now - it->second.logged_at < interval_) {
                        ++it;
                        continue;
                    }
                    if (it->second.unlogged > 0) untold.emplace_back(it->first, it->second.unlogged);
                    it = records_.erase(it);
                }
            }
            if (records_.size() < table_limit) records_[key] = {now, 0};
        }
    }
    for (const auto& [other, other_count] : untold) write_(other, other_count);
    write_(key, count);
}

}  // namespace qs
