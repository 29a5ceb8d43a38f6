#pragma once
// State that must be one per process (the running slideshow, page tokens,
// the power control) lives in a slot: a plain C struct with a mutex, defined
// with default visibility in the core. Each module (the program, each
// plug-in) has its own copy of the core and so of the slot; the executable
// exports its copy (core's CMakeLists.txt) and every module finds that one
// once with dlsym. Where the executable does not export it, a module uses its
// own copy.
#include <dlfcn.h>
#include <pthread.h>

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

}  // namespace qs
