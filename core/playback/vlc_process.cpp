#include "playback/vlc_process.h"

#include <memory>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/decimal.h"
#include "platform/child_process.h"
#include "platform/random_text.h"
#include "playback/playlist.h"
#include "playback/stream_port.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_status.h"
#include "util/log.h"
#include "util/settings.h"

namespace qs {

std::atomic<int64_t> vlc_process{0};
std::atomic<bool> vlc_started{false};

namespace {

// How long a start with an MRL waits for VLC's interface, and how long VLC
// gets to end after SIGTERM before it is killed.
constexpr std::chrono::seconds vlc_ready_limit{20};
constexpr std::chrono::seconds vlc_stop_grace{3};

// Start threads are joined, never detached: once joined, none of them runs
// this module's code any more.
struct start_thread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};
std::mutex start_threads_lock;
std::vector<start_thread> start_threads;

// A plug-in's copy of this code goes away when its library is freed, and the
// program's at exit: no start thread may still run it then.
struct start_threads_guard {
    ~start_threads_guard() { wait_vlc_start_threads(); }
} start_threads_guard_instance;

int port_from_environment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text) return fallback;
    int64_t port = decimal_value(text);
    return port > 0 && port < 65536 ? static_cast<int>(port) : fallback;
}

// The arguments as one line for the log, the password masked.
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

void run_start_thread(std::string mrl) {
    std::string program = read_setting(settings_file, "VLC", "Path", "/usr/bin/vlc");
    std::string options = read_setting(settings_file, "VLC", "Options", "");
    bool visible = read_setting(settings_file, "VLC", "Visible", "1") == "1";
    auto arguments = vlc_arguments(options, visible, vlc_http_password(),
                                   std::filesystem::absolute("http_vlc").string());
    write_log(log_info, "Démarrage de VLC: %s %s", program.c_str(), logged_arguments(arguments).c_str());

    // A VLC of ours that has ended meanwhile is reaped, so its id is not kept.
    int64_t previous = vlc_process.load();
    if (previous > 0 && process_ended(static_cast<pid_t>(previous))) wait_process(static_cast<pid_t>(previous));

    pid_t pid = spawn_process(program, arguments,
                              {std::string(vlc_playlist_variable) + "=" + get_playlist_path()});
    vlc_process = pid;
    vlc_started = true;
    if (mrl.empty() || pid == 0) return;
    if (!wait_for_vlc(vlc_ready_limit, pid)) {
        write_log(log_error, "VLC ne répond pas sur son interface HTTP.");
        return;
    }
    if (run_vlc_command_http("empty")) send_mrl_to_vlc(mrl);
}

}  // namespace

int vlc_http_port() { return port_from_environment("QS_VLC_HTTP_PORT", 8081); }
int vlc_rc_port() { return port_from_environment("QS_VLC_RC_PORT", 8082); }

std::string vlc_page_url(const std::string& page) {
    return "http://127.0.0.1:" + std::to_string(vlc_http_port()) + "/" + page;
}

std::string vlc_http_password() {
    return read_setting(settings_file, "VLC", "HttpPassword", "");
}

void ensure_vlc_http_password() {
    if (!vlc_http_password().empty()) return;
    std::string secret = random_hex_text(16);
    if (secret.empty()) return;  // no randomness: leave it unset rather than weak
    write_setting(settings_file, "VLC", "HttpPassword", secret);
}

std::vector<std::string> vlc_arguments(const std::string& options, bool visible,
                                       const std::string& password, const std::string& page_folder) {
    std::vector<std::string> arguments;
    if (!visible) arguments.insert(arguments.end(), {"-I", "dummy"});
    arguments.insert(arguments.end(),
                     {"--extraintf", "http:rc", "--http-host", "127.0.0.1", "--http-port",
                      std::to_string(vlc_http_port()), "--http-password", password, "--http-src",
                      page_folder, "--rc-host", "127.0.0.1:" + std::to_string(vlc_rc_port())});
    std::vector<std::string> words = split_command_words(options);
    move_stream_port(words);
    for (auto& word : words) arguments.push_back(std::move(word));
    return arguments;
}

void start_vlc(const std::string& mrl) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard guard(start_threads_lock);
    // Threads that have finished are joined here, so the list stays short.
    std::erase_if(start_threads, [](start_thread& t) {
        if (!*t.done) return false;
        t.thread.join();
        return true;
    });
    start_threads.push_back({std::thread([mrl, done] {
                                 run_start_thread(mrl);
                                 *done = true;
                             }),
                             done});
}

void stop_vlc() {
    write_log(log_info, "Arrêt de VLC");
    int64_t pid = vlc_process.exchange(0);
    // Only the process this module started is ended: never a VLC found by name.
    if (pid > 0) terminate_process(static_cast<pid_t>(pid), vlc_stop_grace);
    vlc_started = false;
}

void wait_vlc_start_threads() {
    std::vector<start_thread> running;
    {
        std::lock_guard guard(start_threads_lock);
        running.swap(start_threads);
    }
    for (auto& t : running) {
        if (t.thread.get_id() == std::this_thread::get_id())
            t.thread.detach();  // a start thread cannot wait for itself
        else
            t.thread.join();
    }
}

bool vlc_answers() {
    long status = 0;
    fetch_vlc_page("status.html", 2, &status);
    return status == 200;
}

bool wait_for_vlc(std::chrono::milliseconds limit, int64_t pid) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (vlc_answers()) return true;
        if (pid > 0 && process_ended(static_cast<pid_t>(pid))) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace qs
