#pragma once
// The process slots of this layer (base/process_slot.h says how slots work).
#include <pthread.h>

#include <cstddef>

#include "base/process_slot.h"

namespace qs {

// How many random bytes the secret of the /tools commands holds.
constexpr size_t tools_secret_bytes = 16;

// Names the box may give this PC besides its own (Security/ServerName): how
// many, and how long one may be (a DNS name's limit).
constexpr size_t max_extra_server_names = 16;
constexpr size_t max_server_name_size = 253;

}  // namespace qs

extern "C" {

// The secret that the program's own modules add to their /tools commands
// (net/tools_secret.h). Guarded by lock.
struct qs_tools_secret_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    char secret[qs::tools_secret_bytes * 2 + 1] = {};  // "" until first use
};

// The names the server answers to besides its own (net/own_host.h), set at
// start. Guarded by lock.
struct qs_server_names_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    unsigned count = 0;
    char names[qs::max_extra_server_names][qs::max_server_name_size + 1] = {};
};

}  // extern "C"

#define QS_NET_PROCESS_SLOTS(X)                             \
    X(qs_tools_secret_slot, qs_process_tools_secret_slot) \
    X(qs_server_names_slot, qs_process_server_names_slot)
QS_NET_PROCESS_SLOTS(QS_DECLARE_PROCESS_SLOT)
