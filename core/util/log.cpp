#include "util/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "base/errors.h"
#include "util/log_file.h"
#include "util/process_slots.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

// The log of this module. Only the program's (the executable's) is ever
// written: every module's write goes through the program's slot
// (util/process_slots.h). The file object is made at the first open and
// never freed, so a writer may use it whatever happens meanwhile; open, close
// and rotation change the file behind its descriptor (util/log_file.h).
// Writers read the two pointers only: null while the log is closed, and the
// access pointer also once an access line could not be written.
log_file* the_file = nullptr;  // guarded by file_change_lock
std::atomic<log_file*> error_log{nullptr};
std::atomic<log_file*> access_log{nullptr};
std::atomic<unsigned> openings{0};  // changed under file_change_lock
std::mutex file_change_lock;

// The file grew past its limit: it becomes <path>.1 (replacing an older
// one) and a new empty file takes its place. Lines still on their way to
// the old file land in <path>.1: none is lost.
void move_aside(log_file& full) {
    std::lock_guard<std::mutex> hold(file_change_lock);
    if (error_log.load() != &full) return;  // closed meanwhile
    full.start_again();
}

bool write_to(log_file& file, const std::string& line) {
    if (!file.write_line(line)) return false;
    if (file.passed_limit(line.size())) move_aside(file);
    return true;
}

}  // namespace

void open_program_log(const std::string& path, bool append, int64_t size_limit) {
    std::string absolute = path;
    std::error_code error;
    auto made_absolute = std::filesystem::absolute(path, error);
    if (!error) absolute = made_absolute.string();  // moved aside by path, wherever the current folder goes
    std::lock_guard<std::mutex> hold(file_change_lock);
    if (the_file)
        the_file->reopen(absolute, append, size_limit);
    else
        the_file = new log_file(absolute, append, size_limit);
    error_log.store(the_file);
    access_log.store(the_file);
    ++openings;
}

void close_program_log() {
    std::lock_guard<std::mutex> hold(file_change_lock);
    error_log.store(nullptr);
    access_log.store(nullptr);
    if (the_file) the_file->close_file();
}

bool program_log_is_open() { return error_log.load(std::memory_order_acquire) != nullptr; }

void write_program_log_event(const std::string& line) {
    // A log that cannot be written has nowhere to report it.
    if (log_file* file = error_log.load(std::memory_order_acquire)) write_to(*file, line);
}

namespace {

// The offset of local time from UTC (minutes) for one second since the Unix
// epoch, asked of the C library at most once a second: localtime_r takes
// glibc's time-zone lock, which every log line would otherwise wait for. The
// offset only changes on a whole second, so the cached one is exact. One
// word holds the second (high bits) and the offset (low 16 bits, biased).
std::atomic<uint64_t> cached_offset{0};
constexpr int offset_bias = 0x8000;

int utc_offset_at(int64_t unix_second) {
    const uint64_t cached = cached_offset.load(std::memory_order_relaxed);
    if (cached != 0 && int64_t(cached >> 16) == unix_second) return int(cached & 0xffff) - offset_bias;
    std::time_t when = std::time_t(unix_second);
    std::tm local{};
    int offset = localtime_r(&when, &local) ? int(local.tm_gmtoff / 60) : 0;
    if (unix_second > 0)
        cached_offset.store((uint64_t(unix_second) << 16) | uint64_t(offset + offset_bias),
                            std::memory_order_relaxed);
    return offset;
}

log_time system_log_time() {
    const datetime utc = now_utc();
    const int offset = utc_offset_at((utc - unix_epoch) / ms_per_second);
    return {utc + int64_t(offset) * 60000, offset};
}

std::atomic<log_clock> current_clock{nullptr};

log_time log_now() {
    log_clock clock = current_clock.load();
    return clock != nullptr ? clock() : system_log_time();
}

// A CR or LF of outside text (a name, a decoded query) written as "\r" or
// "\n", so that it can neither end its line nor start a forged one.
void escape_line_breaks(std::string& text) {
    for (size_t at = text.find_first_of("\r\n"); at != std::string::npos; at = text.find_first_of("\r\n", at + 2))
        text.replace(at, 1, text[at] == '\r' ? "\\r" : "\\n");
}

const char* level_prefix(int level) {
    switch (level) {
    case log_fatal: return "FATAL: ";
    case log_error: return "Erreur: ";
    default: return "";
    }
}

}  // namespace

void write_program_log_access(const std::string& line) {
    const unsigned opened = openings.load(std::memory_order_acquire);
    log_file* file = access_log.load(std::memory_order_acquire);
    if (!file || write_to(*file, line)) return;
    {
        std::lock_guard<std::mutex> hold(file_change_lock);
        if (openings.load() != opened) return;  // reopened meanwhile
        access_log.store(nullptr);
    }
    write_log(log_error, "HTTP log disabled due to failed write attempt (daemonized?)");
}

namespace {

const qs_log_slot& program_log() { return QS_PROGRAM_SLOT(qs_process_log_slot); }

}  // namespace

void open_log(const std::string& path, bool append, int64_t size_limit) {
    program_log().open(path, append, size_limit);
}

void close_log() { program_log().close(); }

bool log_is_open() { return program_log().is_open(); }

std::string log_excerpt(std::string_view text) {
    if (text.size() <= log_excerpt_size) return std::string(text);
    size_t cut = log_excerpt_size;
    // Never inside a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)).append("...");
}

std::string log_request_excerpt(std::string_view text) { return log_excerpt(hide_token_values(text)); }

void set_log_clock(log_clock clock) { current_clock.store(clock); }

std::string format_log_line(int level, const char* format, va_list args) {
    char message[log_message_size];
    std::vsnprintf(message, sizeof message, format, args);
    int year, month, day, hours, minutes, seconds;
    if (!split_datetime(log_now().local, year, month, day, hours, minutes, seconds))
        year = month = day = hours = minutes = seconds = 0;
    std::string line;
    line.reserve(std::strlen(message) + 32);
    append_two_digits(line, day);
    line += '/';
    append_two_digits(line, month);
    line += ' ';
    append_clock_time(line, hours, minutes, seconds);
    line.append(": ").append(level_prefix(level)).append(message);
    escape_line_breaks(line);
    line.append("\r\n");
    return line;
}

void write_log(int level, const char* format, ...) {
    if (!log_is_open()) return;
    va_list args;
    va_start(args, format);
    const std::string line = format_log_line(level, format, args);
    va_end(args);
    program_log().write_event_line(line);
}

void write_access_log(const ipaddress& client, const std::string& request_line, int status,
                      int64_t bytes, const std::string& referer) {
    if (!log_is_open()) return;
    log_time now = log_now();
    int year, month, day, hours, minutes, seconds;
    if (!split_datetime(now.local, year, month, day, hours, minutes, seconds)) {
        year = 1;
        month = day = 1;
        hours = minutes = seconds = 0;
    }
    int offset = now.utc_offset_minutes;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;

    char head[160];
    std::snprintf(head, sizeof head, "%s - - [%02d/%s/%04d:%02d:%02d:%02d %c%02d%02d] \"",
                  client.text().c_str(), day, month_abbreviations[month - 1], year, hours, minutes,
                  seconds, sign, offset / 60, offset % 60);
    char tail[64];
    std::snprintf(tail, sizeof tail, "\" %d %s", status,
                  bytes < 0 ? "-" : std::to_string(bytes).c_str());
    // Request line and referer come from the client: copied, never formatted,
    // and cut short.
    std::string line = head;
    line.append(log_request_excerpt(request_line)).append(tail);
    if (access_log_with_referer)
        line.append(" \"").append(referer.empty() ? std::string("-") : log_request_excerpt(referer)).append("\"");
    escape_line_breaks(line);
    line += '\n';
    program_log().write_access_line(line);
}

}  // namespace qs
