#pragma once
// The process slots of this layer (base/process_slot.h says how slots work).
#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "base/process_slot.h"

namespace qs {

// The program's background-picture worker (playback/background_worker.h):
// run by the slot's owner, so the worker is the executable's.
void request_background_here(const char* path, bool force);
void drop_background_requests_here();
bool wait_background_idle_here(long long limit_ms);

// Copies VLC's output from the descriptor into its bounded file
// (playback/vlc_output.h) on a thread of the slot's owner, so that no
// plug-in's code runs it.
void keep_vlc_output_here(int output);

}  // namespace qs

extern "C" {

// The stop and hold routines of the module whose slideshow runs, null when
// none (playback/slideshow_registry.h). Guarded by lock.
struct qs_slideshow_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    void (*stop)() = nullptr;
    bool (*hold)(int change) = nullptr;  // a slideshow_hold; whether now held
};

// The program's VLC: its process and its start (playback/vlc_process.h).
// Guarded by lock; `changed` is signalled when any of them changes.
struct qs_vlc_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    qs::slot_condition changed;
    int64_t pid = 0;         // the program's VLC; 0 when none
    bool starting = false;   // a start is under way: every other waits for it
    bool closing = false;    // the program stops: no start, and waits end
};

// The program's pending background-media stop (playback/background_stop.h).
// Guarded by lock; `changed` is signalled when any of them changes.
struct qs_background_stop_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    qs::slot_condition changed;
    uint64_t generation = 0;  // counts the background pictures handed to VLC
    bool pending = false;     // the latest one still waits for its stop
    bool watched = false;     // a thread, of some module, watches the latest one
};

// The program's background-picture worker: the functions of the module that
// owns the slot (playback/background_worker.h), which every module reaches
// through playback/background_requests.h.
struct qs_background_request_slot {
    void (*request)(const char* path, bool force) = qs::request_background_here;
    void (*drop)() = qs::drop_background_requests_here;
    bool (*wait_idle)(long long limit_ms) = qs::wait_background_idle_here;
};

// Held across building the program's playlist, adding it to VLC and playing
// it (playback/playlist_lock.h). Recursive: a play may build its playlist.
struct qs_playlist_slot {
    pthread_mutex_t lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

// The program's keeper of VLC's output (playback/vlc_output.h).
struct qs_vlc_output_slot {
    void (*keep)(int output) = qs::keep_vlc_output_here;
};

// Where VLC's messages (its bounded file) stood when the latest play was
// sent: the file (its inode) and its size (playback/play_check.h).
struct qs_vlc_messages_slot {
    std::atomic<uint64_t> file{0};
    std::atomic<int64_t> size{0};
};

}  // extern "C"

#define QS_PLAYBACK_PROCESS_SLOTS(X)                                  \
    X(qs_slideshow_slot, qs_process_slideshow_slot)                   \
    X(qs_vlc_slot, qs_process_vlc_slot)                               \
    X(qs_background_stop_slot, qs_process_background_stop_slot)       \
    X(qs_background_request_slot, qs_process_background_request_slot) \
    X(qs_playlist_slot, qs_process_playlist_slot)                     \
    X(qs_vlc_output_slot, qs_process_vlc_output_slot)                 \
    X(qs_vlc_messages_slot, qs_process_vlc_messages_slot)
QS_PLAYBACK_PROCESS_SLOTS(QS_DECLARE_PROCESS_SLOT)
