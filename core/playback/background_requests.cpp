/*
 * Passes each background-picture call straight to the program-wide request slot, so whichever
 * module owns that slot runs the worker, whatever module calls these.
 */
#include "playback/background_requests.h"

#include "playback/process_slots.h"

namespace qs {

namespace {

const qs_background_request_slot& request_slot() { return QS_PROGRAM_SLOT(qs_process_background_request_slot); }

}  // namespace

void request_background_media(const std::string& full_path, bool force) {
    request_slot().request(full_path.c_str(), force);
}

void drop_background_requests() { request_slot().drop(); }

bool wait_for_background_requests(std::chrono::milliseconds limit) {
    // The slot takes the limit as a plain count of milliseconds.
    return request_slot().wait_idle(limit.count());
}

}  // namespace qs
