#include "util/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "util/log_file.h"

namespace qs {

namespace {

// Each writer takes its own reference, so a file closed meanwhile stays open
// until its last line is out.
std::atomic<std::shared_ptr<log_file>> error_log;
std::atomic<std::shared_ptr<log_file>> access_log;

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

const char* level_prefix(int level) {
    switch (level) {
    case log_fatal: return "FATAL: ";
    case log_error: return "Erreur: ";
    default: return "";
    }
}

}  // namespace

void open_log(const std::string& path, bool append) {
    auto file = std::make_shared<log_file>(path, append);
    error_log = file;
    access_log = file;
}

void close_log() {
    error_log.store(nullptr);
    access_log.store(nullptr);
}

bool log_is_open() { return error_log.load() != nullptr; }

void set_log_clock(log_clock clock) { current_clock.store(clock); }

std::string format_log_line(int level, const char* format, va_list args) {
    char message[log_message_size];
    std::vsnprintf(message, sizeof message, format, args);
    int year, month, day, hours, minutes, seconds;
    if (!split_datetime(log_now().local, year, month, day, hours, minutes, seconds))
        year = month = day = hours = minutes = seconds = 0;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d %02d:%02d:%02d", day, month, hours, minutes, seconds);
    std::string line;
    line.reserve(std::strlen(message) + 32);
    line.append(stamp).append(": ").append(level_prefix(level)).append(message).append("\r\n");
    return line;
}

void write_log(int level, const char* format, ...) {
    std::shared_ptr<log_file> file = error_log.load();
    if (!file) return;
    va_list args;
    va_start(args, format);
    const std::string line = format_log_line(level, format, args);
    va_end(args);
    // A log that cannot be written has nowhere to report it.
    file->write_line(line);
}

void write_access_log(const ipaddress& client, const std::string& request_line, int status,
                      int64_t bytes, const std::string& referer) {
    std::shared_ptr<log_file> file = access_log.load();
    if (!file) return;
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
    // Request line and referer come from the client: copied, never formatted.
    std::string line = head;
    line.append(request_line).append(tail);
    if (access_log_with_referer)
        line.append(" \"").append(referer.empty() ? std::string("-") : referer).append("\"");
    line += '\n';
    if (!file->write_line(line)) {
        // Unless the log was reopened meanwhile.
        access_log.compare_exchange_strong(file, nullptr);
        write_log(log_error, "HTTP log disabled due to failed write attempt (daemonized?)");
    }
}

}  // namespace qs
