#pragma once
// The program's background-picture worker: it takes the requests of every
// module (background_requests.h) one at a time, the newest first, decides
// with VLC's state whether the picture is shown (decide_background_media),
// hands it to VLC and schedules its stop. Its entry points for the slot are
// declared in playback/process_slots.h.

namespace qs {

// Ends this module's worker, if it has one, after the request it is deciding
// (requests not yet begun are dropped). Called before this module's code goes
// away (plug-in unload, server stop); later requests start it again.
void end_background_requests();

}  // namespace qs
