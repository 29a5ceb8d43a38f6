#pragma once
// How a process slot works. State that must be one per process lives in a
// slot: a plain C struct with a mutex, defined with default visibility in the
// core (every slot is in base/process_slots.h). Each module (the program,
// each plug-in) has its own copy of the core and so of the slot; the
// executable exports its copy and every module finds that one once with
// dlsym. Where the executable does not export it, a module uses its own copy.
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <chrono>

namespace qs {

template <class Slot>
Slot& find_process_slot(const char* exported_name, Slot& own_copy) {
    void* found = dlsym(RTLD_DEFAULT, exported_name);
    return found ? *static_cast<Slot*>(found) : own_copy;
}

// Holds a slot's mutex for a scope.
class slot_lock {
public:
    explicit slot_lock(pthread_mutex_t& mutex) : mutex_(mutex) { pthread_mutex_lock(&mutex_); }
    ~slot_lock() { pthread_mutex_unlock(&mutex_); }
    slot_lock(const slot_lock&) = delete;
    slot_lock& operator=(const slot_lock&) = delete;

private:
    pthread_mutex_t& mutex_;
};

// A condition variable for a slot, on the steady clock. Like the slot's
// mutex it is valid when zero-filled and never destroyed, so a thread of any
// module may wait on it until the program's very end. Every wait takes the
// slot's mutex, which the caller holds (through a slot_lock).
class slot_condition {
public:
    using clock = std::chrono::steady_clock;

    void notify_all() { pthread_cond_broadcast(&condition_); }
    void wait(pthread_mutex_t& held) { pthread_cond_wait(&condition_, &held); }
    // False once the deadline has passed (a wake-up may also be spurious).
    bool wait_until(pthread_mutex_t& held, clock::time_point deadline) {
        // The steady clock is CLOCK_MONOTONIC.
        const auto since_boot = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
        timespec until{};
        if (since_boot.count() > 0) {
            until.tv_sec = time_t(since_boot.count() / 1000000000);
            until.tv_nsec = long(since_boot.count() % 1000000000);
        }
        return pthread_cond_clockwait(&condition_, &held, CLOCK_MONOTONIC, &until) == 0;
    }
    // Waits until the predicate holds or the time is up; the predicate's value.
    template <class Predicate>
    bool wait_for(pthread_mutex_t& held, std::chrono::milliseconds time, Predicate ready) {
        const auto deadline = clock::now() + time;
        while (!ready())
            if (!wait_until(held, deadline)) return ready();
        return true;
    }

private:
    pthread_cond_t condition_ = PTHREAD_COND_INITIALIZER;
};

}  // namespace qs
