#pragma once
// How a process slot works. State that must be one per process lives in a
// slot: a plain C struct whose members all carry their starting value, so it
// is ready before any code runs. Each layer declares its own slots beside
// its code (<layer>/process_slots.h); the program defines and exports them
// all (program/process_slots.cpp), and every module finds the program's copy
// once, by name, with dlsym. A layer never names the definition itself, which
// lives above it, nor makes a copy of its own: a slot's starting values may
// be functions of the layer's other files, which a module would then have to
// carry.
//
// To add a slot: declare its struct in its layer's process_slots.h and add
// it to that layer's list there; find it where it is used with
// QS_PROGRAM_SLOT(qs_process_<name>_slot). The test of the staged program
// (tests/program) then checks the program exports it.
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/export.h"

// Declares the exported name of a slot, which the program defines.
#define QS_DECLARE_PROCESS_SLOT(type, name) extern "C" QS_EXPORT type name;

namespace qs {

// The program's slot of that name. Every executable exports them all
// (core/CMakeLists.txt), so a missing one is a fault of the build: the
// process ends, naming it, before two modules can disagree on it.
inline void* exported_slot(const char* exported_name) {
    void* found = dlsym(RTLD_DEFAULT, exported_name);
    if (!found) {
        std::fprintf(stderr, "Quillstream: the program does not export %s\n", exported_name);
        std::abort();
    }
    return found;
}

// The program's copy of a slot, found once per module; see QS_PROGRAM_SLOT.
template <class Slot>
Slot& program_slot(const char* exported_name) {
    static Slot& slot = *static_cast<Slot*>(exported_slot(exported_name));
    return slot;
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

// The program's copy of the slot of that exported name:
//   qs_vlc_slot& slot = QS_PROGRAM_SLOT(qs_process_vlc_slot);
// Only the name's type is taken here, never its address: the definition is
// the program's.
#define QS_PROGRAM_SLOT(name) (::qs::program_slot<decltype(name)>(#name))
