#pragma once
// A clock for this module's slideshow timers (set_slideshow_clock) that moves
// only when the test moves it, and that sees every read: a timer reads it at
// its start and at each of its 100 ms steps, so a test knows that a timer has
// taken a step at a given time without waiting "long enough", and which
// threads ran timers, to check that they have ended.
//
//   manual_clock clock;          // at 0, until the end of the test
//   start_slideshow(3);
//   clock.set(3000);
//   clock.wait_for_steps(2);      // a step saw 3000 and sent nothing
//
// One at a time per process.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace qs::test {

class manual_clock {
public:
    manual_clock();
    ~manual_clock();
    manual_clock(const manual_clock&) = delete;
    manual_clock& operator=(const manual_clock&) = delete;

    // The clock itself, for set_slideshow_clock (of this module or another's).
    static int64_t read();

    void set(int64_t ms);
    void advance(int64_t ms);
    int64_t now() const;
    // How many times it was read.
    size_t reads() const;
    // Waits (bounded, widely) until it has been read `more` times more. A
    // timer reads it at each step, before it decides, and again once a
    // "next" it sent has been answered: when a timer with no "next" in flight
    // has read it twice after the clock was set, one of its steps saw that
    // time and has done what it does. False when nothing reads it.
    bool wait_for_steps(size_t more);
    // The threads (kernel ids) that read it.
    std::set<pid_t> readers() const;
    // Waits (bounded, widely) until every one of those threads has ended:
    // then no timer that ran on them can send anything any more.
    static bool ended(const std::set<pid_t>& threads);
    // ended(readers()).
    bool readers_ended() const { return ended(readers()); }
};

}  // namespace qs::test
