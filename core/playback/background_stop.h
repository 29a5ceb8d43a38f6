#pragma once
// The stop of background media: five seconds after VLC starts showing a
// background picture it is sent "stop", unless another play began meanwhile.
//
// There is one pending stop per program, whichever module played the picture
// or plays next (playback/process_slots.h): a film played through a
// plug-in's copy of the core cancels the stop of a picture the program
// showed, and the reverse. One thread, of the module that started it,
// watches the latest background picture; a later one restarts its count
// rather than start a second thread.

namespace qs {

// After a background picture was handed to VLC: its stop is now the pending
// one. Without wait, the watching thread does the rest; with wait, the call
// returns once the stop was sent or given up.
void schedule_background_stop(bool wait);

// Every play calls it: the pending stop, of any module, is not sent, and a
// background picture not yet shown is not (background_requests.h).
void cancel_background_stop();

// Whether a background picture still waits for its stop.
bool background_stop_pending();

// Ends this module's watching thread and waits for it: its waits are cut
// short, and a picture already shown is stopped at once, as it would have been
// at the end of its time. Called before this module's code goes away
// (plug-in unload, server stop); a thread still there at the module's end is
// ended the same way, without the stop.
void end_background_stop_thread();

}  // namespace qs
