#include "playback/background_stop.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>

#include "playback/background_requests.h"
#include "playback/process_slots.h"
#include "playback/vlc_link.h"
#include "playback/vlc_status.h"
#include "util/text.h"

namespace qs {
namespace {

using clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds show_time{5000};   // how long background media plays
constexpr milliseconds poll_limit{5000};  // how long to wait for it to start
constexpr milliseconds poll_pause{500};

qs_background_stop_slot& stop_slot() { return QS_PROGRAM_SLOT(qs_process_background_stop_slot); }

// This module's watching thread. A thread still joinable when its std::thread
// is destroyed ends the process (std::terminate), and one still running once
// the module's code and statics are gone crashes it; so it is joined at the
// latest when the module ends (the program's exit, a plug-in's unload). Its
// waits are on the program's slot, so a new picture or a play in any module
// wakes it, and so does the module's end.
class stop_watcher {
public:
    ~stop_watcher() { end(false); }

    // With the slot's lock held: starts the thread, unless a thread of the
    // program already watches or this module is ending.
    void start_locked(qs_background_stop_slot& slot) {
        if (slot.watched || state_ != running) return;
        // The last one cleared `watched` as its last act under the lock: it
        // has ended, or is just returning.
        if (thread_.joinable()) thread_.join();
        try {
            thread_ = std::thread([this] { watch_latest(); });
            slot.watched = true;
        } catch (const std::system_error&) {
            // No thread to spare: this picture stays on.
        }
    }

    void end(bool send_stop) {
        qs_background_stop_slot& slot = stop_slot();
        {
            slot_lock hold(slot.lock);
            state_ = send_stop ? ending_with_stop : ending_quietly;
            slot.changed.notify_all();
        }
        if (thread_.joinable()) thread_.join();
        slot_lock hold(slot.lock);
        // Once the module's statics go, it stays ended.
        if (send_stop) state_ = running;
    }

    // Waits until VLC plays the first item of its playlist, lets it play five
    // seconds, then stops it, unless another play (or a newer picture) came
    // meanwhile.
    void watch(uint64_t generation) {
        const auto t0 = clock::now();
        for (;;) {
            const std::string position = fetch_vlc_position();
            const std::string first = text_between(position, "<first>", "</first>");
            const std::string current = text_between(position, "<current>", "</current>");
            if (!first.empty() && first == current) {
                const pause_end end = pause(show_time, generation);
                if (end == elapsed || end == module_ends_with_stop) send_stop(generation);
                return;
            }
            if (clock::now() - t0 > poll_limit) return;
            if (pause(poll_pause, generation) != elapsed) return;
        }
    }

private:
    enum module_state { running, ending_with_stop, ending_quietly };
    enum pause_end { elapsed, superseded, module_ends_with_stop, module_ends_quietly };

    // The thread's body: the latest picture, then any that came while it
    // watched the one before.
    void watch_latest() {
        qs_background_stop_slot& slot = stop_slot();
        uint64_t generation = 0;
        {
            slot_lock hold(slot.lock);
            if (state_ != running) {
                slot.watched = false;
                return;
            }
            generation = slot.generation;
        }
        for (;;) {
            watch(generation);
            slot_lock hold(slot.lock);
            // Clearing `watched` and seeing no newer picture is one step, so
            // a picture shown meanwhile starts a thread of its own.
            if (!(state_ == running && slot.pending && slot.generation != generation)) {
                slot.watched = false;
                return;
            }
            generation = slot.generation;
        }
    }

    // Sleeps for the time unless the picture is superseded or cancelled, or
    // the module ends, first.
    pause_end pause(milliseconds time, uint64_t generation) {
        qs_background_stop_slot& slot = stop_slot();
        slot_lock hold(slot.lock);
        slot.changed.wait_for(slot.lock, time, [&] {
            return state_ != running || slot.generation != generation || !slot.pending;
        });
        if (state_ == ending_quietly) return module_ends_quietly;
        if (slot.generation != generation || !slot.pending) return superseded;
        return state_ == ending_with_stop ? module_ends_with_stop : elapsed;
    }

    // One "stop" per picture, whoever gets there first.
    static void send_stop(uint64_t generation) {
        qs_background_stop_slot& slot = stop_slot();
        {
            slot_lock hold(slot.lock);
            if (!slot.pending || slot.generation != generation) return;
            slot.pending = false;
            slot.changed.notify_all();
        }
        send_vlc_command("stop");
    }

    module_state state_ = running;  // under the slot's lock
    std::thread thread_;
};

// Made on first use, so after every static the thread uses (those of the HTTP
// client, the settings, the log): it is destroyed, and its thread joined,
// before any of them.
stop_watcher& module_watcher() {
    static stop_watcher watcher;
    return watcher;
}

}  // namespace

void schedule_background_stop(bool wait) {
    qs_background_stop_slot& slot = stop_slot();
    stop_watcher& watcher = module_watcher();
    uint64_t generation = 0;
    {
        slot_lock hold(slot.lock);
        generation = ++slot.generation;
        slot.pending = true;
        slot.changed.notify_all();
        if (!wait) {
            watcher.start_locked(slot);
            return;
        }
    }
    watcher.watch(generation);
}

void cancel_background_stop() {
    drop_background_requests();
    qs_background_stop_slot& slot = stop_slot();
    slot_lock hold(slot.lock);
    if (!slot.pending) return;
    slot.pending = false;
    slot.changed.notify_all();
}

bool background_stop_pending() {
    qs_background_stop_slot& slot = stop_slot();
    slot_lock hold(slot.lock);
    return slot.pending;
}

void end_background_stop_thread() { module_watcher().end(true); }

}  // namespace qs
