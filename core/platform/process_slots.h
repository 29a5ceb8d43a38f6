#pragma once
// The process slots of this layer (base/process_slot.h says how slots work).
#include <cdio/logging.h>
#include <pthread.h>

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/process_slot.h"

namespace qs {

class power_control;

// Starts a child tied to the program's life (platform/child_process.h): run
// by the slot's owner, so the thread that spawns it is the executable's.
pid_t spawn_tied_here(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, int* failure, int output);

// libcdio's own message handler ends the process on an error message (a
// missing or malformed image, for one); this one drops every message, and
// the caller sees the failure in the result.
inline void drop_cdio_message(cdio_log_level_t, const char[]) {}

}  // namespace qs

extern "C" {

// libcdio is one per process and not safe to call from two threads at once
// (two images opened together fail), so every module's calls go through one
// lock (platform/cd_device.cpp). The handler installed is the executable's,
// so libcdio never keeps the address of code in a plug-in that may be
// unloaded.
struct qs_cdio_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    cdio_log_handler_t log_handler = qs::drop_cdio_message;
};

// The installed power control, null when none (platform/power.h). Guarded
// by lock.
struct qs_power_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    qs::power_control* control = nullptr;
};

// Held across every dlopen and dlclose of a plug-in library, in any module
// (platform/shared_libraries.h).
struct qs_loader_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
};

// The program's starter of children tied to its life
// (platform/child_process.h).
struct qs_tied_children_slot {
    pid_t (*spawn)(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, int* failure, int output) = qs::spawn_tied_here;
};

}  // extern "C"

#define QS_PLATFORM_PROCESS_SLOTS(X)        \
    X(qs_cdio_slot, qs_process_cdio_slot)   \
    X(qs_power_slot, qs_process_power_slot) \
    X(qs_loader_slot, qs_process_loader_slot) \
    X(qs_tied_children_slot, qs_process_tied_children_slot)
QS_PLATFORM_PROCESS_SLOTS(QS_DECLARE_PROCESS_SLOT)
