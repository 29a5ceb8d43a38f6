#pragma once
// Polls a condition until it holds or the time is up: for what another
// thread or process does on its own schedule.
#include <chrono>
#include <thread>

namespace qs::test {

template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace qs::test
