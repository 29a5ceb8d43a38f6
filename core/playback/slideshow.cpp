/*
 * Keeps one slideshow timer per module, whose thread sends VLC "next" once more than its interval
 * has passed on the module's clock. start_slideshow ends any current timer under slideshow_lock
 * before it makes and starts a new one; ending a timer signals it and then joins its thread. The
 * thread checks every 100 ms under lock_. While it sends, it drops lock_ and marks sending_, so
 * that hold can wait for the answer. Holding resets the count at each step, so letting go waits a
 * whole interval.
 */
#include "playback/slideshow.h"

#include <chrono>
#include <limits>
#include <memory>

#include "playback/vlc_link.h"

namespace qs {

namespace {

constexpr std::chrono::milliseconds relax_step{100};

// current_slideshow is only touched under this lock, held while a timer is
// being stopped, so two stops never delete the same timer.
std::mutex slideshow_lock;
std::unique_ptr<slideshow_timer> current_slideshow;

int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A timer copies this clock once, when it is built, so set_slideshow_clock affects only timers
// built afterwards.
std::atomic<slideshow_clock> module_clock{steady_ms};

void end_timer(std::unique_ptr<slideshow_timer>& timer) {
    if (!timer) return;
    timer->signal();
    timer->wait();
    timer.reset();
}

}  // namespace

void set_slideshow_clock(slideshow_clock clock) { module_clock = clock ? clock : steady_ms; }

slideshow_timer::slideshow_timer(int64_t interval_seconds) : interval(interval_seconds), clock_(module_clock) {}

slideshow_timer::~slideshow_timer() {
    signal();
    wait();
}

void slideshow_timer::start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { execute(); });
}

void slideshow_timer::signal() {
    std::lock_guard guard(lock_);
    signalled_ = true;
    wake_.notify_all();
}

void slideshow_timer::wait() {
    // A join from the timer's own thread would deadlock, so a wait made from there returns without
    // joining.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool slideshow_timer::hold(slideshow_hold change) {
    std::unique_lock guard(lock_);
    held_ = change == slideshow_hold::toggle ? !held_ : change == slideshow_hold::hold;
    // The timer's own thread skips this wait: it sets sending_ itself, so waiting for sending_ to
    // clear would never end.
    if (thread_.get_id() != std::this_thread::get_id())
        wake_.wait(guard, [this] { return !sending_; });
    return held_;
}

bool slideshow_timer::is_held() {
    std::lock_guard guard(lock_);
    return held_;
}

void slideshow_timer::execute() {
    // Beyond this the product would overflow: such a timer never fires.
    const int64_t period_ms = interval > std::numeric_limits<int64_t>::max() / 1000
                                  ? std::numeric_limits<int64_t>::max()
                                  : interval * 1000;
    int64_t t0 = clock_();
    std::unique_lock guard(lock_);
    while (!signalled_) {
        if (held_) {
            // Let go, it waits a whole interval from its last held step.
            t0 = clock_();
        } else if (clock_() - t0 > period_ms) {
            sending_ = true;
            // lock_ is dropped during the send so that signal and hold can run; hold then waits on
            // wake_ until sending_ clears.
            guard.unlock();
            send_vlc_command("next");
            guard.lock();
            sending_ = false;
            wake_.notify_all();
            t0 = clock_();
            if (signalled_) break;
        }
        wake_.wait_for(guard, relax_step, [this] { return signalled_; });
    }
}

void start_slideshow(int64_t interval) {
    std::lock_guard guard(slideshow_lock);
    end_timer(current_slideshow);
    current_slideshow = std::make_unique<slideshow_timer>(interval);
    current_slideshow->start();
}

void stop_slideshow() {
    std::lock_guard guard(slideshow_lock);
    end_timer(current_slideshow);
}

bool slideshow_running() {
    std::lock_guard guard(slideshow_lock);
    return current_slideshow != nullptr;
}

bool hold_slideshow(slideshow_hold change) {
    std::lock_guard guard(slideshow_lock);
    return current_slideshow && current_slideshow->hold(change);
}

bool slideshow_held() {
    std::lock_guard guard(slideshow_lock);
    return current_slideshow && current_slideshow->is_held();
}

}  // namespace qs
