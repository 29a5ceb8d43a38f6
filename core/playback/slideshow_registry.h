#pragma once
// One slideshow for the whole process. Each module (the program, each
// plug-in) has its own slideshow timer, so a slideshow started through the
// folder browser's copy of the core would go on skipping the next film played
// through the program's copy. The module whose slideshow runs leaves its stop
// routine in a slot that the executable owns and exports
// (qs_process_slideshow_slot); every play, in any module, stops it there,
// and a pause holds it there (playback/process_slots.h).
#include <cstdint>

#include "playback/slideshow.h"

namespace qs {

// Stops the process's slideshow, whichever module started it, and this
// module's own timer; returns when no timer of either runs.
void stop_any_slideshow();

// Stops any slideshow of the process, then starts this module's timer and
// records it as the process's slideshow.
void start_process_slideshow(int64_t interval);

// Holds or lets go the process's slideshow, whichever module started it
// (slideshow_timer::hold); false when none runs.
bool hold_any_slideshow(slideshow_hold change);

}  // namespace qs
