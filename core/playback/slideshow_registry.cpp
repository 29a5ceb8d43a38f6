#include "playback/slideshow_registry.h"

#include <dlfcn.h>
#include <pthread.h>

#include "base/export.h"
#include "playback/slideshow.h"

extern "C" {

struct qs_slideshow_slot {
    pthread_mutex_t lock;
    void (*stop)();
};

// Default visibility: the executable's copy is the process's slot.
QS_EXPORT qs_slideshow_slot qs_process_slideshow_slot = {PTHREAD_MUTEX_INITIALIZER, nullptr};
}

namespace qs {

namespace {

qs_slideshow_slot& process_slot() {
    static qs_slideshow_slot* slot = [] {
        void* found = dlsym(RTLD_DEFAULT, "qs_process_slideshow_slot");
        return found ? static_cast<qs_slideshow_slot*>(found) : &qs_process_slideshow_slot;
    }();
    return *slot;
}

// This module's entry in the slot.
void stop_this_module_slideshow() { stop_slideshow(); }

struct slot_guard {
    explicit slot_guard(qs_slideshow_slot& s) : slot(s) { pthread_mutex_lock(&slot.lock); }
    ~slot_guard() { pthread_mutex_unlock(&slot.lock); }
    qs_slideshow_slot& slot;
};

// Runs when this module is unloaded (or the program ends), after its threads
// were ended: the slot never keeps an address inside a freed library.
struct module_release {
    ~module_release() {
        slot_guard guard(process_slot());
        if (guard.slot.stop == stop_this_module_slideshow) guard.slot.stop = nullptr;
    }
} release_at_unload;

}  // namespace

void stop_any_slideshow() {
    {
        slot_guard guard(process_slot());
        if (guard.slot.stop) {
            guard.slot.stop();
            guard.slot.stop = nullptr;
        }
    }
    stop_slideshow();
}

void start_process_slideshow(int64_t interval) {
    slot_guard guard(process_slot());
    if (guard.slot.stop) guard.slot.stop();
    start_slideshow(interval);
    guard.slot.stop = stop_this_module_slideshow;
}

}  // namespace qs
