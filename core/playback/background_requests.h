#pragma once
// Background pictures asked for by pages that do not wait for them (the
// skin pages, a template's "<background" line without wait): nothing in the
// page depends on what VLC answers, so the page goes out at once and one
// worker per program (background_worker.h) asks VLC what it plays and shows
// the picture.
//
// The worker is the program's: every module reaches it through a
// program-wide slot (playback/process_slots.h) whose functions are those of the
// module that owns the slot, the executable. So the worker runs the
// executable's code and never that of a plug-in that may be unloaded. Only
// where the executable exports no slot does a module keep a worker of its
// own. The functions here only go through the slot: they know nothing of
// the worker, so every play, below it, may call it off.
//
// The newest request wins: one not yet begun is replaced by a newer one, and
// one being decided is not played when a newer one waits. Every play (a film,
// a forced cover) drops a request not yet begun, and one being decided is
// then not played; a picture already being handed to VLC is let finish
// first, so that the play comes after it and cancels its stop.
#include <chrono>
#include <string>

namespace qs {

// Hands the picture (an absolute path, '/' separators) to the program's
// worker and returns at once.
void request_background_media(const std::string& full_path, bool force);

// Every play calls it (through cancel_background_stop): requests of every
// module are called off, unless it is the worker's own play.
void drop_background_requests();

// Waits until the program's worker has nothing left to do; false when the
// time ran out first.
bool wait_for_background_requests(std::chrono::milliseconds limit);

}  // namespace qs
