// Every process slot, defined in this one file: every executable links it
// (core/CMakeLists.txt asks the linker for qs_process_slots_linked), so the
// program owns and exports each slot whatever code it calls itself. The
// layers below declare their slots and reach them by name only
// (base/process_slot.h); some slots start out holding functions of the
// layers that own them (the log, child processes, the background-picture
// worker, VLC's output, the connection table, the once-a-minute lines).
#include "pages/process_slot_list.h"

extern "C" {

#define QS_DEFINE_PROCESS_SLOT(type, name) QS_EXPORT constinit type name{};
QS_PROCESS_SLOTS(QS_DEFINE_PROCESS_SLOT)
#undef QS_DEFINE_PROCESS_SLOT

// What the executables' link asks for, so that this file is always in them.
extern const char qs_process_slots_linked;
const char qs_process_slots_linked = 1;
}
