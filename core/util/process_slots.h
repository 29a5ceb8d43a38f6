#pragma once
// The process slots of this layer (base/process_slot.h says how slots work).
#include <cstdint>
#include <string>

#include "base/process_slot.h"

namespace qs {

// The program's log (util/log.cpp): the slot holds these functions of the
// module that owns it, so a plug-in's line lands in the program's file.
void open_program_log(const std::string& path, bool append, int64_t size_limit);
void close_program_log();
bool program_log_is_open();
void write_program_log_event(const std::string& line);
void write_program_log_access(const std::string& line);

}  // namespace qs

extern "C" {

// The program's one log (util/log.h).
struct qs_log_slot {
    void (*open)(const std::string& path, bool append, int64_t size_limit) = qs::open_program_log;
    void (*close)() = qs::close_program_log;
    bool (*is_open)() = qs::program_log_is_open;
    void (*write_event_line)(const std::string& line) = qs::write_program_log_event;
    void (*write_access_line)(const std::string& line) = qs::write_program_log_access;
};

}  // extern "C"

#define QS_UTIL_PROCESS_SLOTS(X) X(qs_log_slot, qs_process_log_slot)
QS_UTIL_PROCESS_SLOTS(QS_DECLARE_PROCESS_SLOT)
