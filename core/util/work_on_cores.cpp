/*
 * Runs numbered pieces of work on threads made for this one call. An atomic counter hands out the
 * next free index, and each thread, the caller's included, keeps taking indices until none is
 * left. The first exception is kept under a mutex and rethrown after every thread has been joined.
 */
#include "util/work_on_cores.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qs {

void work_on_cores(size_t count, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    std::mutex failure_lock;
    std::exception_ptr failure;  // under failure_lock
    auto take_pieces = [&] {
        for (size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard hold(failure_lock);
                if (!failure) failure = std::current_exception();
            }
        }
    };

    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // The caller works too, so one fewer helper is started. With 8 cores and 3 pieces, 2 helpers
    // start; a count of 0 starts none.
    const size_t helpers = std::min(cores, count) - (count > 0 ? 1 : 0);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(take_pieces);
        } catch (const std::system_error&) {
            break;  // no thread to spare: fewer hands do the same work
        }
    }
    take_pieces();
    for (auto& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace qs
