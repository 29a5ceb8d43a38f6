#pragma once
// Log lines for refusals that anyone may repeat at will (a client address
// not let in, a Host this server does not answer to, a change asked for
// without proof of its page, a CD database address the policy refuses): one
// line per key at most once an interval (a second unless the caller says
// otherwise), the refusals in between counted and told on its next line, so
// that a flood cannot flood the log.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qs {

class refusal_log {
public:
    // Writes the line of a key, with the refusals it stands for (1 or more).
    using line_writer = void (*)(const std::string& key, int count);

    explicit refusal_log(line_writer write,
                         std::chrono::steady_clock::duration interval = std::chrono::seconds(1))
        : write_(write), interval_(interval) {}

    // One refusal of that key: its line now, or counted for later.
    void refused(const std::string& key);

private:
    struct record {
        std::chrono::steady_clock::time_point logged_at;
        int unlogged = 0;  // refusals since that line
    };

    line_writer write_;
    std::chrono::steady_clock::duration interval_;
    std::mutex lock_;
    std::unordered_map<std::string, record> records_;  // guarded by lock_
};

// Writes the error line to the program's log at most once a minute for the
// same text, whichever module repeats it (the CD database's lookups, which
// the status pages of three plug-ins repeat every few seconds).
void log_error_once_a_minute(const std::string& line);

}  // namespace qs
