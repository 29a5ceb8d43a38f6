#pragma once
// How fast a client takes a response: the bytes it took against the time the
// server spent waiting on it. Time the server spends on its own work (a page
// that waits for VLC, a relayed site that is slow) does not count, so only a
// slow reader falls behind. A client that takes a large file at a few bytes a
// second would hold its connection, one of the few there are, for hours.
#include <chrono>
#include <cstdint>
#include <deque>

namespace qs {

class send_pace {
public:
    using duration = std::chrono::steady_clock::duration;

    // Starts counting anew with that minimum; a rate of 0 sets none.
    void restart(int64_t bytes_per_second, duration window);
    // One send that passed `bytes` on after waiting `waited` for the client.
    // False once a whole window of waiting has passed and the client took
    // less than the minimum rate over the last window of it.
    bool record(int64_t bytes, duration waited);
    // How often the rate is worth checking: an eighth of the window; zero
    // without a minimum.
    duration check_interval() const;

private:
    struct mark {
        duration waited;
        int64_t bytes;
    };

    int64_t minimum_rate_ = 0;  // bytes per second
    duration window_{};
    duration waited_{};
    int64_t bytes_ = 0;
    // Totals taken every check interval of waiting, oldest first; the first
    // is the newest one at least a window back, when there is one.
    std::deque<mark> marks_{{duration{}, 0}};
};

}  // namespace qs
