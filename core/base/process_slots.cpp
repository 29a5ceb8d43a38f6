// Every process slot, defined in this one file: every executable links it
// (core/CMakeLists.txt asks the linker for qs_process_slots_linked), so the
// program owns and exports each slot whatever code it calls itself.
//
// Every layer finds its slots here, at the bottom; five slots start out
// holding functions of the layers that own them (the log, child processes,
// the background-picture worker, VLC's output, the once-a-minute lines), so
// this file alone names
// functions of higher layers. The check of the layers (scripts/check_layers.sh) allows
// it that.
#include "base/process_slots.h"

extern "C" {

#define QS_DEFINE_PROCESS_SLOT(type, name) QS_EXPORT constinit type name{};
QS_PROCESS_SLOTS(QS_DEFINE_PROCESS_SLOT)
#undef QS_DEFINE_PROCESS_SLOT

// What the executables' link asks for, so that this file is always in them.
extern const char qs_process_slots_linked;
const char qs_process_slots_linked = 1;
}
