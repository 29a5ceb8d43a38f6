/*
 * Takes and releases, for one scope, the recursive playlist mutex held in the executable's process
 * slot.
 */
#include "playback/playlist_lock.h"

#include <pthread.h>

#include "playback/process_slots.h"

namespace qs {

playlist_turn::playlist_turn() { pthread_mutex_lock(&QS_PROGRAM_SLOT(qs_process_playlist_slot).lock); }
playlist_turn::~playlist_turn() { pthread_mutex_unlock(&QS_PROGRAM_SLOT(qs_process_playlist_slot).lock); }

}  // namespace qs
