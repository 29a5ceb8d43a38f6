// Every process slot, defined in this one file: every executable links it
// (core/CMakeLists.txt asks the linker for qs_process_slots_linked), so the
// program owns and exports each slot whatever code it calls itself.
#include "base/process_slots.h"

extern "C" {

#define QS_DEFINE_PROCESS_SLOT(type, name) QS_EXPORT constinit type name{};
QS_PROCESS_SLOTS(QS_DEFINE_PROCESS_SLOT)
#undef QS_DEFINE_PROCESS_SLOT

// What the executables' link asks for, so that this file is always in them.
extern const char qs_process_slots_linked;
const char qs_process_slots_linked = 1;
}
