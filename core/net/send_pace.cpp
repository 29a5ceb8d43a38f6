/*
 * Tracks bytes against waiting time: record adds to running totals, leaves a mark every check
 * interval, and judges the rate from the oldest mark still a window back.
 */
#include "net/send_pace.h"

namespace qs {

void send_pace::restart(int64_t bytes_per_second, duration window) {
    minimum_rate_ = window > duration{} ? bytes_per_second : 0;
    window_ = window;
    waited_ = duration{};
    bytes_ = 0;
    marks_.assign(1, mark{duration{}, 0});
}

send_pace::duration send_pace::check_interval() const {
    return minimum_rate_ > 0 ? window_ / 8 : duration{};
}

bool send_pace::record(int64_t bytes, duration waited) {
    waited_ += waited;
    bytes_ += bytes;
    if (minimum_rate_ <= 0) return true;
    if (waited_ - marks_.back().waited >= check_interval()) marks_.push_back({waited_, bytes_});
    while (marks_.size() >= 2 && waited_ - marks_[1].waited >= window_) marks_.pop_front();
    const mark& from = marks_.front();
    duration span = waited_ - from.waited;
    // No verdict until a full window of waiting has passed.
    if (span < window_) return true;
    double seconds = std::chrono::duration<double>(span).count();
    return double(bytes_ - from.bytes) >= double(minimum_rate_) * seconds;
}

}  // namespace qs
