#pragma once
// The program's text log: error and event lines (write_log) and HTTP access
// lines (write_access_log) share one file. There is one log per program: a
// plug-in's copy of these functions writes into the program's file (see
// util/process_slots.h). Nothing is written until open_log.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/datetime.h"
#include "base/ipaddress.h"

namespace qs {

// Levels of write_log: 0 "FATAL: ", 1 "Erreur: ", 2 and 3 without prefix.
enum log_level { log_fatal = 0, log_error = 1, log_warning = 2, log_info = 3 };

// The access line ends with the referer.
constexpr bool access_log_with_referer = true;

// Size of the message buffer of write_log: longer messages are cut to fit.
constexpr int log_message_size = 2048;

// Beyond this size the log file is moved to "<path>.1" and starts again, so
// a flood of requests cannot fill the disk.
constexpr int64_t log_size_limit = 16 * 1024 * 1024;

// Outside text (a request line, a referer, a path from a query) goes into a
// log line cut to this many bytes.
constexpr size_t log_excerpt_size = 256;
// The text, or its first log_excerpt_size bytes (never half a UTF-8
// character) followed by "...".
std::string log_excerpt(std::string_view text);
// A request line or a Referer for a log line: its tokens hidden
// (hide_token_values in util/url.h), then cut as log_excerpt cuts.
std::string log_request_excerpt(std::string_view text);

// Opens the program's log file; with append off the file starts empty.
// Throws estream when the file cannot be opened. Only the program opens it.
void open_log(const std::string& path, bool append, int64_t size_limit = log_size_limit);
// Closes the file; both writers write nothing afterwards.
void close_log();
bool log_is_open();

// Writes "dd/mm HH:MM:SS: <prefix><message>\r\n". The format is always a
// literal of the program: outside text (request lines, names from the network
// or from files) goes in as an argument of "%s", never as the format. A CR or
// LF in the message is written as "\r" or "\n" (the same in access lines):
// one call, one line.
void write_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// One line of that format at the log clock's time, for other log files of the
// program that keep the same format.
std::string format_log_line(int level, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// Writes one access line: address, local time with its UTC offset, the request
// line in quotes (log_request_excerpt, as the referer), status, byte count ("-" when negative), referer in quotes
// ("-" when empty), and a line feed.
void write_access_log(const ipaddress& client, const std::string& request_line, int status,
                      int64_t bytes, const std::string& referer);

// The clock of the log lines: local wall-clock time and the offset of local
// time from UTC in minutes. Tests install a fixed one; null restores the
// system clock.
struct log_time {
    datetime local;
    int utc_offset_minutes;
};
using log_clock = log_time (*)();
void set_log_clock(log_clock clock);

}  // namespace qs
