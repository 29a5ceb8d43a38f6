#pragma once
// Every process slot of the program: state that must be one per program
// although each module (the program, each plug-in library) has its own copy
// of the core. base/process_slots.cpp defines them all; every executable
// links that file and exports the slots (core/CMakeLists.txt), and each
// module finds the program's copy once with find_process_slot
// (base/process_slot.h). Their layout is part of the interface signature
// (pages/interface_signature.h).
//
// To add a slot: declare its struct below, as plain data whose members all
// carry their starting value (constant, so the slot is ready before any code
// runs), add one line to QS_PROCESS_SLOTS, and find it where it is used with
// QS_PROGRAM_SLOT(qs_process_<name>_slot). The test of the staged program
// (tests/program) then checks the program exports it.
#include <cdio/logging.h>
#include <pthread.h>

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/export.h"
#include "base/process_slot.h"

namespace qs {

class power_control;
struct connection_info;

// The program's log (util/log.cpp): the slot holds these functions of the
// module that owns it, so a plug-in's line lands in the program's file.
void open_program_log(const std::string& path, bool append, int64_t size_limit);
void close_program_log();
bool program_log_is_open();
void write_program_log_event(const std::string& line);
void write_program_log_access(const std::string& line);

// The program's background-picture worker (playback/background_worker.h):
// run by the slot's owner, so the worker is the executable's.
void request_background_here(const char* path, bool force);
void drop_background_requests_here();
bool wait_background_idle_here(long long limit_ms);

// Starts a child tied to the program's life (platform/child_process.h): run
// by the slot's owner, so the thread that spawns it is the executable's.
pid_t spawn_tied_here(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, int* failure, int output);

// Copies VLC's output from the descriptor into its bounded file
// (playback/vlc_output.h) on a thread of the slot's owner, so that no
// plug-in's code runs it.
void keep_vlc_output_here(int output);

// Writes an error line to the program's log at most once a minute for the
// same text (server/refusal_log.h): run by the slot's owner, so that the
// repeats of every module are counted together.
void log_error_once_a_minute_here(const std::string& line);

// The program's connection table (server/connection_thread.h): run by the
// slot's owner, so the about page of any module shows the program's clients.
std::vector<connection_info> live_connections_here();
int connections_accepted_here();

// libcdio's own message handler ends the process on an error message (a
// missing or malformed image, for one); this one drops every message, and
// the caller sees the failure in the result.
inline void drop_cdio_message(cdio_log_level_t, const char[]) {}

// How many random bytes the secret of the /tools commands holds.
constexpr size_t tools_secret_bytes = 16;

// Page tokens: how many random bytes one holds, and how many are remembered
// (a few pages' worth of links, for a few boxes).
constexpr size_t page_token_bytes = 16;
constexpr size_t remembered_page_tokens = 128;

// Settings page tokens: how many random bytes one holds, and how many
// rendered pages still save (the newest ones).
constexpr size_t config_token_bytes = 32;
constexpr size_t remembered_config_tokens = 32;

// Names the box may give this PC besides its own (Security/ServerName): how
// many, and how long one may be (a DNS name's limit).
constexpr size_t max_extra_server_names = 16;
constexpr size_t max_server_name_size = 253;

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

// libcdio is one per process and not safe to call from two threads at once
// (two images opened together fail), so every module's calls go through one
// lock (platform/cd_device.cpp). The handler installed is the executable's,
// so libcdio never keeps the address of code in a plug-in that may be
// unloaded.
struct qs_cdio_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    cdio_log_handler_t log_handler = qs::drop_cdio_message;
};

// The stop and hold routines of the module whose slideshow runs, null when
// none (playback/slideshow_registry.h). Guarded by lock.
struct qs_slideshow_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    void (*stop)() = nullptr;
    bool (*hold)(int change) = nullptr;  // a slideshow_hold; whether now held
};

// The remembered page tokens with a digest of their scopes
// (pages/page_tokens.h). Guarded by lock.
struct qs_page_token_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    unsigned next = 0;  // where the next token goes, round the ring
    char tokens[qs::remembered_page_tokens][qs::page_token_bytes * 2 + 1] = {};
    uint64_t scope_digests[qs::remembered_page_tokens] = {};
};

// The tokens of the settings pages rendered since start, whichever module
// rendered them (pages/config_page.h). Guarded by lock.
struct qs_config_token_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    unsigned next = 0;  // where the next token goes, round the ring
    char tokens[qs::remembered_config_tokens][qs::config_token_bytes * 2 + 1] = {};
};

// The installed power control, null when none (platform/power.h). Guarded
// by lock.
struct qs_power_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    qs::power_control* control = nullptr;
};

// The program's VLC: its process and its start (playback/vlc_process.h).
// Guarded by lock; `changed` is signalled when any of them changes.
struct qs_vlc_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    qs::slot_condition changed;
    int64_t pid = 0;         // the program's VLC; 0 when none
    bool starting = false;   // a start is under way: every other waits for it
    bool closing = false;    // the program stops: no start, and waits end
};

// The program's pending background-media stop (playback/background_stop.h).
// Guarded by lock; `changed` is signalled when any of them changes.
struct qs_background_stop_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    qs::slot_condition changed;
    uint64_t generation = 0;  // counts the background pictures handed to VLC
    bool pending = false;     // the latest one still waits for its stop
    bool watched = false;     // a thread, of some module, watches the latest one
};

// The program's background-picture worker: the functions of the module that
// owns the slot (playback/background_worker.h), which every module reaches
// through playback/background_requests.h.
struct qs_background_request_slot {
    void (*request)(const char* path, bool force) = qs::request_background_here;
    void (*drop)() = qs::drop_background_requests_here;
    bool (*wait_idle)(long long limit_ms) = qs::wait_background_idle_here;
};

// Held across every dlopen and dlclose of a plug-in library, in any module
// (platform/shared_libraries.h).
struct qs_loader_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
};

// The secret that the program's own modules add to their /tools commands
// (net/tools_secret.h). Guarded by lock.
struct qs_tools_secret_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    char secret[qs::tools_secret_bytes * 2 + 1] = {};  // "" until first use
};

// The names the server answers to besides its own (net/own_host.h), set at
// start. Guarded by lock.
struct qs_server_names_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    unsigned count = 0;
    char names[qs::max_extra_server_names][qs::max_server_name_size + 1] = {};
};

// Held across building the program's playlist, adding it to VLC and playing
// it (playback/playlist_lock.h). Recursive: a play may build its playlist.
struct qs_playlist_slot {
    pthread_mutex_t lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

// The program's starter of children tied to its life
// (platform/child_process.h).
struct qs_tied_children_slot {
    pid_t (*spawn)(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, int* failure, int output) = qs::spawn_tied_here;
};

// The program's keeper of VLC's output (playback/vlc_output.h).
struct qs_vlc_output_slot {
    void (*keep)(int output) = qs::keep_vlc_output_here;
};

// Where VLC's messages (its bounded file) stood when the latest play was
// sent: the file (its inode) and its size (playback/play_check.h).
struct qs_vlc_messages_slot {
    std::atomic<uint64_t> file{0};
    std::atomic<int64_t> size{0};
};

// The program's error lines written once a minute (server/refusal_log.h).
struct qs_minute_log_slot {
    void (*write)(const std::string& line) = qs::log_error_once_a_minute_here;
};

// What the server's parts share (server/server_state.h): the program sets it
// at start, and the pages of every module (an error page's footer, the about
// page, /quit) read or set the program's. host_name is guarded by lock; the
// quit flag is lock-free, since a signal handler sets it.
struct qs_server_slot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    char host_name[64] = {};
    std::atomic<int> port{8080};
    std::atomic<int64_t> start_time{-1};  // UTC date-time, -1 until the accept loop starts
    std::atomic<bool> quit_requested{false};
    std::vector<qs::connection_info> (*live_connections)() = qs::live_connections_here;
    int (*connections_accepted)() = qs::connections_accepted_here;
};

}  // extern "C"

// Every slot: its type and its exported name.
#define QS_PROCESS_SLOTS(X)                                   \
    X(qs_log_slot, qs_process_log_slot)                       \
    X(qs_cdio_slot, qs_process_cdio_slot)                     \
    X(qs_slideshow_slot, qs_process_slideshow_slot)           \
    X(qs_page_token_slot, qs_process_page_token_slot)         \
    X(qs_config_token_slot, qs_process_config_token_slot)     \
    X(qs_power_slot, qs_process_power_slot)                   \
    X(qs_vlc_slot, qs_process_vlc_slot)                       \
    X(qs_background_stop_slot, qs_process_background_stop_slot) \
    X(qs_background_request_slot, qs_process_background_request_slot) \
    X(qs_loader_slot, qs_process_loader_slot)                 \
    X(qs_tools_secret_slot, qs_process_tools_secret_slot)     \
    X(qs_playlist_slot, qs_process_playlist_slot)             \
    X(qs_tied_children_slot, qs_process_tied_children_slot)   \
    X(qs_vlc_output_slot, qs_process_vlc_output_slot)         \
    X(qs_minute_log_slot, qs_process_minute_log_slot)         \
    X(qs_vlc_messages_slot, qs_process_vlc_messages_slot)     \
    X(qs_server_names_slot, qs_process_server_names_slot)     \
    X(qs_server_slot, qs_process_server_slot)

// Each module's own copy; default visibility, so the executable's is the
// one every module finds.
extern "C" {
#define QS_DECLARE_PROCESS_SLOT(type, name) extern QS_EXPORT type name;
QS_PROCESS_SLOTS(QS_DECLARE_PROCESS_SLOT)
#undef QS_DECLARE_PROCESS_SLOT
}

namespace qs {

// The exported names of every slot, for the checks that the program has
// them all.
#define QS_PROCESS_SLOT_NAME(type, name) #name,
inline constexpr const char* process_slot_names[] = {QS_PROCESS_SLOTS(QS_PROCESS_SLOT_NAME)};
#undef QS_PROCESS_SLOT_NAME

}  // namespace qs

namespace qs {

// The program's copy of a slot, found once per module; see QS_PROGRAM_SLOT.
template <auto& own_copy>
auto& program_slot(const char* exported_name) {
    static auto& slot = find_process_slot(exported_name, own_copy);
    return slot;
}

}  // namespace qs

// The program's copy of the slot of that exported name:
//   qs_vlc_slot& slot = QS_PROGRAM_SLOT(qs_process_vlc_slot);
#define QS_PROGRAM_SLOT(name) (::qs::program_slot<name>(#name))
