#include "playback/play_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string_view>
#include <thread>

#include "playback/process_slots.h"
#include "playback/vlc_output.h"
#include "playback/vlc_status.h"
#include "util/log.h"

namespace qs {

namespace {

using namespace std::chrono_literals;

// How long a play may take to open before it counts as going, the pause
// between looks at VLC's status, and how long VLC's messages of a failure
// may take to reach their file through the pipe.
constexpr auto play_start_limit = 4s;
constexpr auto status_pause = 40ms;
constexpr auto messages_limit = 600ms;
// The messages read at most: VLC's file starts again past its limit.
constexpr int64_t messages_read_limit = vlc_output_limit;

qs_vlc_messages_slot& play_mark() { return QS_PROGRAM_SLOT(qs_process_vlc_messages_slot); }

// The messages' file as it stands: its inode and its size (0 and 0 when
// there is none).
struct messages_file {
    uint64_t file = 0;
    int64_t size = 0;
};

messages_file messages_now() {
    struct stat info {};
    if (::stat(vlc_output_file, &info) != 0) return {};
    return {uint64_t(info.st_ino), int64_t(info.st_size)};
}

// VLC's messages since the play's note: all of the file when it has started
// again since.
std::string messages_since_play() {
    std::ifstream in(vlc_output_file, std::ios::binary);
    if (!in) return "";
    const messages_file now = messages_now();
    const int64_t mark = play_mark().size.load();
    const int64_t from = now.file == play_mark().file.load() && mark <= now.size ? mark : 0;
    in.seekg(from);
    std::string text(size_t(std::min(now.size - from, messages_read_limit)), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    return text;
}

// How much a message line says of why VLC could not read a file: the
// reading's own messages (FFmpeg's, or an error of a demuxer, a stream or an
// access) say most, VLC's input's say it in general, the rest (interfaces,
// audio output, the transcoder's conversions) nothing.
enum class telling { nothing, in_general, most };

struct message {
    telling says = telling::nothing;
    std::string_view text;
};

// "[0x...] module type level: text" from VLC, "[name @ 0x...] text" from
// FFmpeg.
message read_message(std::string_view line) {
    if (line.empty() || line[0] != '[') return {};
    const size_t close = line.find("] ");
    if (close == std::string_view::npos) return {};
    const std::string_view rest = line.substr(close + 2);
    if (line.substr(0, close).find(" @ 0x") != std::string_view::npos) return {telling::most, rest};
    const size_t colon = rest.find(": ");
    if (colon == std::string_view::npos) return {};
    const std::string_view source = rest.substr(0, colon), text = rest.substr(colon + 2);
    if (!source.ends_with(" error")) return {};
    if (source == "main input error") return {telling::in_general, text};
    for (std::string_view reader : {" demux error", " stream error", " access error"})
        if (source.ends_with(reader)) return {telling::most, text};
    return {};
}

}  // namespace

void note_vlc_messages_before_play() {
    const messages_file now = messages_now();
    play_mark().file.store(now.file);
    play_mark().size.store(now.size);
}

std::string vlc_failure_reason() {
    const std::string messages = messages_since_play();
    message best;
    for (size_t start = 0; start < messages.size();) {
        size_t end = messages.find('\n', start);
        if (end == std::string::npos) end = messages.size();
        const message read = read_message(std::string_view(messages).substr(start, end - start));
        if (read.says > best.says) best = read;
        if (best.says == telling::most) break;
        start = end + 1;
    }
    return std::string(best.text);
}

std::string vlc_stop_explanation(const std::string& vlc_reason) {
    std::string said = "VLC s'est arrêté dessus sans rien y lire";
    if (!vlc_reason.empty()) said += " (" + log_excerpt(vlc_reason) + ")";
    return said;
}

play_verdict check_play_start() {
    const auto deadline = std::chrono::steady_clock::now() + play_start_limit;
    for (;;) {
        const std::string page = fetch_vlc_status();
        // A page that does not tell (not ours) leaves nothing to wait for.
        if (!page.empty() && page.find("<opened>") == std::string::npos) return {};
        if (vlc_page_value(page, "opened") == "1") return {};
        if (const std::string unreadable = vlc_page_value(page, "unreadable"); !unreadable.empty()) {
            const auto messages_deadline = std::chrono::steady_clock::now() + messages_limit;
            std::string reason = vlc_failure_reason();
            while (reason.empty() && std::chrono::steady_clock::now() < messages_deadline) {
                std::this_thread::sleep_for(status_pause);
                reason = vlc_failure_reason();
            }
            return {true, unreadable, reason};
        }
        if (std::chrono::steady_clock::now() >= deadline) return {};
        std::this_thread::sleep_for(status_pause);
    }
}

}  // namespace qs
