#pragma once
// Every process slot of the program, layer by layer: what the program
// defines and exports (program/process_slots.cpp), and whose layout the
// interface signature covers (pages/interface_signature.h). This layer is the
// highest that declares slots.
#include "net/process_slots.h"
#include "pages/process_slots.h"
#include "platform/process_slots.h"
#include "playback/process_slots.h"
#include "server/process_slots.h"
#include "util/process_slots.h"

// Each slot: its type and its exported name.
#define QS_PROCESS_SLOTS(X)   \
    QS_NET_PROCESS_SLOTS(X)      \
    QS_UTIL_PROCESS_SLOTS(X)     \
    QS_PLATFORM_PROCESS_SLOTS(X) \
    QS_SERVER_PROCESS_SLOTS(X)   \
    QS_PLAYBACK_PROCESS_SLOTS(X) \
    QS_PAGES_PROCESS_SLOTS(X)

namespace qs {

// The exported names of every slot, for the checks that the program has
// them all.
#define QS_PROCESS_SLOT_NAME(type, name) #name,
inline constexpr const char* process_slot_names[] = {QS_PROCESS_SLOTS(QS_PROCESS_SLOT_NAME)};
#undef QS_PROCESS_SLOT_NAME

}  // namespace qs
