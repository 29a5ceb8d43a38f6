#include "playback/vlc_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/random_text.h"
#include "net/local_ports.h"
#include "platform/child_process.h"
#include "playback/playlist.h"
#include "playback/process_slots.h"
#include "playback/server_folder.h"
#include "playback/stream_port.h"
#include "playback/vlc_link.h"
#include "playback/vlc_options.h"
#include "playback/vlc_output.h"
#include "util/log.h"
#include "util/settings.h"

namespace qs {

namespace {

// How long a start waits for VLC's interface, how long one look at its status
// page may take while it starts (so a stop is never kept waiting longer), the
// pause between looks, and how long VLC gets to end after SIGTERM before it
// is killed. VLC's interface comes up some 50 ms after its start and a look
// before that is refused at once: short pauses start the first play sooner.
constexpr std::chrono::seconds vlc_ready_limit{20};
constexpr int ready_probe_seconds = 1;
constexpr std::chrono::milliseconds ready_probe_pause{10};
constexpr std::chrono::seconds vlc_stop_grace{3};
// VLC's options file, in the server's private folder.
constexpr const char* vlc_options_file_name = "vlc-options";

qs_vlc_slot& vlc_slot() { return QS_PROGRAM_SLOT(qs_process_vlc_slot); }

// The arguments as one line for the log, a password the options give masked.
std::string logged_arguments(const std::vector<std::string>& arguments) {
    std::string line;
    bool secret_next = false;
    for (const auto& a : arguments) {
        if (!line.empty()) line += ' ';
        line += secret_next ? "********" : a;
        secret_next = a == "--http-password";
    }
    return line;
}

// Why the program file could not be started, for the log.
std::string start_failure_reason(int error) {
    switch (error) {
    case ENOENT: return "programme introuvable";
    case EACCES: return "programme non exécutable";
    case ENOEXEC: return "fichier qui n'est pas un programme";
    default: return std::strerror(error);
    }
}

enum class wait_outcome { answered, ended, timed_out, closing };

bool program_stops() {
    qs_vlc_slot& slot = vlc_slot();
    slot_lock hold(slot.lock);
    return slot.closing;
}

wait_outcome await_vlc(std::chrono::milliseconds limit, int64_t pid) {
    qs_vlc_slot& slot = vlc_slot();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (program_stops()) return wait_outcome::closing;
        long status = 0;
        fetch_vlc_page("status.html", ready_probe_seconds, &status);
        if (status == 200) return wait_outcome::answered;
        if (pid > 0 && process_ended(static_cast<pid_t>(pid))) return wait_outcome::ended;
        if (std::chrono::steady_clock::now() >= deadline) return wait_outcome::timed_out;
        slot_lock hold(slot.lock);
        if (slot.changed.wait_for(slot.lock, ready_probe_pause, [&slot] { return slot.closing; }))
            return wait_outcome::closing;
    }
}

// Forgets the process unless another thread took it meanwhile (stop_vlc);
// whether it was still the program's VLC.
bool forget_vlc(int64_t pid) {
    qs_vlc_slot& slot = vlc_slot();
    slot_lock hold(slot.lock);
    if (slot.pid != pid) return false;
    slot.pid = 0;
    return true;
}

// Starts VLC, with the items to play when there are any, and waits until it
// answers. Every failure is logged with its reason, whichever module runs
// this: the log is the program's.
vlc_start_outcome launch_vlc(const std::vector<std::string>& items) {
    std::string program = read_setting(settings_file, "VLC", "Path", "/usr/bin/vlc");
    std::string options = read_setting(settings_file, "VLC", "Options", "");
    bool visible = read_setting(settings_file, "VLC", "Visible", "1") == "1";
    // A VLC the program closes at its stop ends with it whatever the stop.
    bool tied = read_setting(settings_file, "Settings", "CloseVLCOnQuit", "1") == "1";
    const std::string folder = get_server_temp_dir();
    const std::string options_file = folder + vlc_options_file_name;
    if (folder.empty() || !write_vlc_options_file(options_file, vlc_http_password())) {
        write_log(log_error, "VLC n'a pas pu être démarré : son fichier d'options %s n'a pas pu être écrit",
                  options_file.c_str());
        return vlc_start_outcome::failed;
    }
    auto arguments = vlc_arguments(options, visible, std::filesystem::absolute("http_vlc").string(),
                                   vlc_rc_socket_path(), options_file);
    write_log(log_info, "Démarrage de VLC: %s %s", program.c_str(), logged_arguments(arguments).c_str());
    if (!items.empty()) {
        // The first item plays first whatever the user's preferences say:
        // the program numbers and steps through the playlist in its order.
        arguments.insert(arguments.end(), {"--playlist-autostart", "--no-random", "--"});
        arguments.insert(arguments.end(), items.begin(), items.end());
    }

    int error = 0;
    const std::vector<std::string> environment = {std::string(vlc_playlist_variable) + "=" + get_playlist_path(),
                                                  std::string(vlc_items_variable) + "=" + get_vlc_items_path()};
    // VLC's messages go to their bounded file (vlc_output.h), through a pipe
    // that ends with VLC.
    int output[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0) output[0] = output[1] = -1;
    pid_t pid = tied ? spawn_tied_process(program, arguments, environment, &error, output[1])
                     : spawn_process(program, arguments, environment, &error, output[1]);
    if (output[1] >= 0) ::close(output[1]);
    if (output[0] >= 0) {
        if (pid == 0) ::close(output[0]);
        else keep_vlc_output(output[0]);
    }
    if (pid == 0) {
        write_log(log_error, "VLC n'a pas pu être démarré (%s) : %s", program.c_str(),
                  start_failure_reason(error).c_str());
        return vlc_start_outcome::failed;
    }
    {
        qs_vlc_slot& slot = vlc_slot();
        slot_lock hold(slot.lock);
        slot.pid = pid;
    }
    switch (await_vlc(vlc_ready_limit, pid)) {
    case wait_outcome::answered:
        return items.empty() ? vlc_start_outcome::started : vlc_start_outcome::playing;
    case wait_outcome::ended:
        // Unless it was stopped on purpose meanwhile.
        if (forget_vlc(pid)) {
            int code = wait_process(pid);
            const std::string how = code >= 0 ? "code de sortie " + std::to_string(code) : "arrêté par un signal";
            write_log(log_error, "VLC s'est arrêté dès son démarrage (%s, %s) ; ses messages sont dans %s",
                      program.c_str(), how.c_str(), vlc_output_file);
        }
        return vlc_start_outcome::failed;
    case wait_outcome::timed_out:
        // Kept: a slow VLC may still come up and take the next play.
        write_log(log_error, "VLC ne répond pas sur son interface HTTP.");
        return vlc_start_outcome::failed;
    case wait_outcome::closing:
        // Never usable, and the program stops: it goes with it.
        if (forget_vlc(pid)) terminate_process(pid, vlc_stop_grace);
        return vlc_start_outcome::failed;
    }
    return vlc_start_outcome::failed;
}

// Clears the slot's "starting" flag, which this thread set, once its start
// is over, and wakes the threads that wait for it.
class start_in_progress {
public:
    explicit start_in_progress(qs_vlc_slot& slot) : slot_(slot) {}
    ~start_in_progress() {
        slot_lock hold(slot_.lock);
        slot_.starting = false;
        slot_.changed.notify_all();
    }
    start_in_progress(const start_in_progress&) = delete;
    start_in_progress& operator=(const start_in_progress&) = delete;

private:
    qs_vlc_slot& slot_;
};

}  // namespace

std::vector<std::string> vlc_arguments(const std::string& options, bool visible, const std::string& page_folder,
                                       const std::string& rc_socket, const std::string& options_file) {
    // Shown, VLC's window, or no interface where it cannot open one: VLC's
    // own fallback, a command line on its standard input, would read the end
    // of /dev/null and quit.
    std::vector<std::string> arguments = {"-I", visible ? "qt,dummy" : "dummy"};
    // "oldrc" is VLC 3's RC interface that takes a socket; it wants a
    // terminal unless told that its input is one.
    arguments.insert(arguments.end(),
                     {"--extraintf", "http:oldrc", "--http-host", "127.0.0.1", "--http-port",
                      std::to_string(vlc_http_port()), "--http-src", page_folder, "--rc-fake-tty", "--rc-unix",
                      rc_socket, "--config", options_file});
    std::vector<std::string> words = split_command_words(options);
    move_stream_port(words);
    for (auto& word : words) arguments.push_back(std::move(word));
    return arguments;
}

int64_t vlc_process_id() {
    qs_vlc_slot& slot = vlc_slot();
    slot_lock hold(slot.lock);
    return slot.pid;
}

vlc_start_outcome ensure_vlc_running(const std::vector<std::string>& items) {
    qs_vlc_slot& slot = vlc_slot();
    {
        slot_lock hold(slot.lock);
        while (slot.starting && !slot.closing) slot.changed.wait(slot.lock);
        if (slot.closing) return vlc_start_outcome::failed;
        if (slot.pid > 0) {
            if (!process_ended(static_cast<pid_t>(slot.pid))) return vlc_start_outcome::running;
            // Ended by itself (closed by its user, crashed): reaped, and started again.
            wait_process(static_cast<pid_t>(slot.pid));
            slot.pid = 0;
        }
        slot.starting = true;
    }
    start_in_progress starting(slot);
    return vlc_answers() ? vlc_start_outcome::running : launch_vlc(items);
}

void stop_vlc() {
    write_log(log_info, "Arrêt de VLC");
    int64_t pid = 0;
    {
        qs_vlc_slot& slot = vlc_slot();
        slot_lock hold(slot.lock);
        pid = slot.pid;
        slot.pid = 0;
    }
    // Only the process the program started is ended: never a VLC found by name.
    if (pid > 0) terminate_process(static_cast<pid_t>(pid), vlc_stop_grace);
}

void close_vlc_starts() {
    qs_vlc_slot& slot = vlc_slot();
    slot_lock hold(slot.lock);
    slot.closing = true;
    slot.changed.notify_all();
}

void open_vlc_starts() {
    qs_vlc_slot& slot = vlc_slot();
    slot_lock hold(slot.lock);
    slot.closing = false;
}

bool vlc_answers() {
    long status = 0;
    fetch_vlc_page("status.html", 2, &status);
    return status == 200;
}

bool wait_for_vlc(std::chrono::milliseconds limit, int64_t pid) {
    return await_vlc(limit, pid) == wait_outcome::answered;
}

}  // namespace qs
