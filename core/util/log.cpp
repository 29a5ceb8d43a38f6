// Minimal bodies so callers link; the full log replaces them shortly.
#include "util/log.h"

namespace qs {
void open_log(const std::string&, bool) {}
void close_log() {}
bool log_is_open() { return false; }
void write_log(int, const char*, ...) {}
void write_access_log(const ipaddress&, const std::string&, int, int64_t, const std::string&) {}
void set_log_clock(log_clock) {}
}  // namespace qs
