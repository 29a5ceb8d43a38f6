#pragma once
// The slideshow timer: while a playlist of pictures plays, a thread sends VLC
// "next" at a fixed interval. At most one timer is current per module.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace qs {

// Milliseconds on a steady clock: what a timer reads, once at its start and
// at each of its steps.
using slideshow_clock = int64_t (*)();

// The clock of the timers this module starts from now on; null gives back
// the steady clock. Tests put their own in place, to move time at will and to
// see each step a timer takes.
void set_slideshow_clock(slideshow_clock clock);

// What a pause or a play does to a running timer.
enum class slideshow_hold { hold, resume, toggle };

class slideshow_timer {
public:
    // Seconds between two "next" commands (0 or less: at every 100 ms step),
    // on the module's clock.
    explicit slideshow_timer(int64_t interval);
    ~slideshow_timer();  // signals and joins a started timer
    slideshow_timer(const slideshow_timer&) = delete;
    slideshow_timer& operator=(const slideshow_timer&) = delete;

    void start();
    // Asks the thread to end; its wait ends at once.
    void signal();
    // Waits for the thread to end.
    void wait();
    // Held, the timer sends nothing; let go, it counts a whole interval
    // afresh. Holding waits for a "next" in flight to be answered, so none
    // reaches VLC after the hold. Returns whether it is now held.
    bool hold(slideshow_hold change);
    bool is_held();

    const int64_t interval;

private:
    void execute();

    const slideshow_clock clock_;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool signalled_ = false;
    bool held_ = false;
    bool sending_ = false;  // a "next" is in flight
};

// Creates a timer, makes it current_slideshow and starts it; a timer that was
// current is stopped first.
void start_slideshow(int64_t interval);
// Stops and deletes current_slideshow, if any, and waits for its thread to
// end. Safe when several threads call it at once: each returns once no timer
// runs.
void stop_slideshow();
// Whether a timer is current.
bool slideshow_running();
// Holds or lets go current_slideshow (slideshow_timer::hold); false when
// none runs.
bool hold_slideshow(slideshow_hold change);
// Whether current_slideshow is held (false when none runs).
bool slideshow_held();

}  // namespace qs
