#pragma once
// The process slots of this layer (base/process_slot.h says how slots work).
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/process_slot.h"

namespace qs {

struct connection_info;

// The program's connection table (server/connection_thread.h): run by the
// slot's owner, so the about page of any module shows the program's clients.
std::vector<connection_info> live_connections_here();
int connections_accepted_here();

// Writes an error line to the program's log at most once a minute for the
// same text (server/refusal_log.h): run by the slot's owner, so that the
// repeats of every module are counted together.
void log_error_once_a_minute_here(const std::string& line);

}  // namespace qs

extern "C" {

// What the server's parts share (server/server_state.h): the program sets it
// at start, and the pages of every module (an error page's footer, the about
// page, /quit) read or set the program's. host_name is guarded by lock; the
// quit flag is lock-free, since a signal handler sets it.
struct qs_server_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    char host_name[64] = {};
    std::atomic<int> port{8080};
    std::atomic<int64_t> start_time{-1};  // UTC date-time, -1 until the accept loop starts
    std::atomic<bool> quit_requested{false};
    std::vector<qs::connection_info> (*live_connections)() = qs::live_connections_here;
    int (*connections_accepted)() = qs::connections_accepted_here;
};

// The program's error lines written once a minute (server/refusal_log.h).
struct qs_minute_log_slot {
    void (*write)(const std::string& line) = qs::log_error_once_a_minute_here;
};

}  // extern "C"

#define QS_SERVER_PROCESS_SLOTS(X)            \
    X(qs_server_slot, qs_process_server_slot) \
    X(qs_minute_log_slot, qs_process_minute_log_slot)
QS_SERVER_PROCESS_SLOTS(QS_DECLARE_PROCESS_SLOT)
