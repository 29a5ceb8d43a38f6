#include "playback/playlist_lock.h"

#include <pthread.h>

#include "base/export.h"
#include "base/process_slot.h"

extern "C" {

struct qs_playlist_slot {
    pthread_mutex_t lock;  // recursive; never destroyed
};

QS_EXPORT qs_playlist_slot qs_process_playlist_slot = {PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP};
}

namespace qs {

namespace {

pthread_mutex_t& program_playlist_lock() {
    static qs_playlist_slot& slot = find_process_slot("qs_process_playlist_slot", qs_process_playlist_slot);
    return slot.lock;
}

}  // namespace

playlist_turn::playlist_turn() { pthread_mutex_lock(&program_playlist_lock()); }
playlist_turn::~playlist_turn() { pthread_mutex_unlock(&program_playlist_lock()); }

}  // namespace qs
