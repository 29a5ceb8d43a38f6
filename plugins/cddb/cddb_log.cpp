/*
 * Writes the CD database's optional log: open creates the file once, and write formats a line only
 * when it did, so a lookup without logging costs nothing.
 */
#include "cddb_log.h"

#include <cstdarg>

#include "base/errors.h"
#include "util/log.h"

namespace qs {

void cddb_log::open(const std::string& path) {
    try {
        file_ = std::make_unique<log_file>(path, true);
    } catch (const estream&) {
        file_.reset();
    }
}

void cddb_log::write(int level, const char* format, ...) {
    if (!file_) return;
    va_list args;
    va_start(args, format);
    const std::string line = format_log_line(level, format, args);
    va_end(args);
    file_->write_line(line);
}

}  // namespace qs
