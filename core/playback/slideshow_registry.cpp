#include "playback/slideshow_registry.h"

#include <pthread.h>

#include "playback/process_slots.h"

namespace qs {

namespace {

qs_slideshow_slot& process_slot() { return QS_PROGRAM_SLOT(qs_process_slideshow_slot); }

// This module's entries in the slot.
void stop_this_module_slideshow() { stop_slideshow(); }
bool hold_this_module_slideshow(int change) { return hold_slideshow(slideshow_hold(change)); }

// Runs when this module is unloaded (or the program ends), after its threads
// were ended: the slot never keeps an address inside a freed library.
struct module_release {
    ~module_release() {
        qs_slideshow_slot& slot = process_slot();
        slot_lock guard(slot.lock);
        if (slot.stop == stop_this_module_slideshow) {
            slot.stop = nullptr;
            slot.hold = nullptr;
        }
    }
} release_at_unload;

}  // namespace

void stop_any_slideshow() {
    {
        qs_slideshow_slot& slot = process_slot();
        slot_lock guard(slot.lock);
        if (slot.stop) {
            slot.stop();
            slot.stop = nullptr;
            slot.hold = nullptr;
        }
    }
    stop_slideshow();
}

void start_process_slideshow(int64_t interval) {
    qs_slideshow_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    if (slot.stop) slot.stop();
    start_slideshow(interval);
    slot.stop = stop_this_module_slideshow;
    slot.hold = hold_this_module_slideshow;
}

bool hold_any_slideshow(slideshow_hold change) {
    qs_slideshow_slot& slot = process_slot();
    slot_lock guard(slot.lock);
    return slot.hold ? slot.hold(int(change)) : hold_slideshow(change);
}

}  // namespace qs
