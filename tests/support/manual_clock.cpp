/*
 * Implements the test clock with its state in process-wide globals under one mutex, because
 * set_slideshow_clock takes a plain function rather than an object. The constructor resets the
 * time, the read count and the reader set, then installs read; the destructor uninstalls it. Each
 * read counts itself, records its kernel thread id and wakes any waiter in wait_for_steps. ended
 * polls /proc until none of the given threads is still listed.
 */
#include "support/manual_clock.h"

#include <unistd.h>

#include <chrono>
#include <string>

#include "playback/slideshow.h"
#include "support/eventually.h"

namespace qs::test {

namespace {

using namespace std::chrono_literals;

// The clock is a plain function for the timers, so its state is the process's.
std::mutex lock;
std::condition_variable read_happened;
int64_t time_ms = 0;      // under lock
size_t read_count = 0;    // under lock
std::set<pid_t> threads;  // under lock

// A thread id is listed under /proc/self/task only while that thread of this process exists.
bool thread_alive(pid_t tid) { return ::access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0; }

}  // namespace

manual_clock::manual_clock() {
    {
        std::lock_guard guard(lock);
        time_ms = 0;
        read_count = 0;
        threads.clear();
    }
    set_slideshow_clock(&manual_clock::read);
}

manual_clock::~manual_clock() { set_slideshow_clock(nullptr); }

int64_t manual_clock::read() {
    std::lock_guard guard(lock);
    ++read_count;
    threads.insert(::gettid());
    read_happened.notify_all();
    return time_ms;
}

void manual_clock::set(int64_t ms) {
    std::lock_guard guard(lock);
    time_ms = ms;
}

void manual_clock::advance(int64_t ms) {
    std::lock_guard guard(lock);
    time_ms += ms;
}

int64_t manual_clock::now() const {
    std::lock_guard guard(lock);
    return time_ms;
}

size_t manual_clock::reads() const {
    std::lock_guard guard(lock);
    return read_count;
}

bool manual_clock::wait_for_steps(size_t more) {
    std::unique_lock guard(lock);
    // The target is fixed on entry, so reads from before the call don't count: with 5 reads so
    // far, more=2 waits until there are 7.
    const size_t target = read_count + more;
    return read_happened.wait_for(guard, 30s, [&] { return read_count >= target; });
}

std::set<pid_t> manual_clock::readers() const {
    std::lock_guard guard(lock);
    return threads;
}

bool manual_clock::ended(const std::set<pid_t>& threads) {
    return eventually([&] {
        for (pid_t tid : threads)
            if (thread_alive(tid)) return false;
        return true;
    });
}

}  // namespace qs::test
