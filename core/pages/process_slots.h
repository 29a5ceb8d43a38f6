#pragma once
// The process slots of this layer (base/process_slot.h says how slots work).
#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "base/process_slot.h"

namespace qs {

// Page tokens: how many random bytes one holds, and how many are remembered
// (a few pages' worth of links, for a few boxes).
constexpr size_t page_token_bytes = 16;
constexpr size_t remembered_page_tokens = 128;

// Settings page tokens: how many random bytes one holds, and how many
// rendered pages still save (the newest ones).
constexpr size_t config_token_bytes = 32;
constexpr size_t remembered_config_tokens = 32;

}  // namespace qs

extern "C" {

// The remembered page tokens with a digest of their scopes
// (pages/page_tokens.h). Guarded by lock.
struct qs_page_token_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    unsigned next = 0;  // where the next token goes, round the ring
    char tokens[qs::remembered_page_tokens][qs::page_token_bytes * 2 + 1] = {};
    uint64_t scope_digests[qs::remembered_page_tokens] = {};
};

// The tokens of the settings pages rendered since start, whichever module
// rendered them (pages/config_page.h). Guarded by lock.
struct qs_config_token_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    unsigned next = 0;  // where the next token goes, round the ring
    char tokens[qs::remembered_config_tokens][qs::config_token_bytes * 2 + 1] = {};
};

}  // extern "C"

#define QS_PAGES_PROCESS_SLOTS(X)                         \
    X(qs_page_token_slot, qs_process_page_token_slot) \
    X(qs_config_token_slot, qs_process_config_token_slot)
QS_PAGES_PROCESS_SLOTS(QS_DECLARE_PROCESS_SLOT)
