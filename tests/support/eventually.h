#pragma once
// Polls a condition until it holds or the time is up: for what another
// thread or process does on its own schedule. The limit only bounds a
// failure: a loaded machine (sanitizers, other builds) may take many times
// longer than an idle one, so it is wide.
#include <chrono>
#include <thread>

namespace qs::test {

// The bound of a wait that only a fault makes long: other waits on events
// (a server's, a worker's) take it too.
inline constexpr std::chrono::milliseconds wait_limit = std::chrono::seconds(30);

// A limit of the code under test (a time-out, a site's delay) that no test
// reaches: set where what the test is about must end a wait first, so that
// no duration decides the outcome (a fault shows as the test run's own
// time-out).
inline constexpr std::chrono::milliseconds longer_than_any_test = std::chrono::hours(1);

// A condition that is costly to check (one that runs a program) may be
// checked less often.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = wait_limit,
                std::chrono::milliseconds pause = std::chrono::milliseconds(5)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace qs::test
