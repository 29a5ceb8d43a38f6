/*
 * Runs the staged program as a child process and talks HTTP to it. The constructor copies the
 * stage into the test folder. spawn() builds the environment and starts the child, and start(),
 * run_until_exit() and the start_with_* calls wrap it with different settings files and waits.
 * stop() and end_program() end the running process and keep its wait status, while runs_ keeps
 * every started group for the destructor. get() and send() open one loopback connection per
 * request and split the raw answer into status, head and body.
 */
#include "support/staged_program.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "base/textmap.h"
#include "playback/vlc_commands.h"
#include "support/current_folder.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/test_children.h"

namespace qs::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string http_answer::header(const std::string& name) const {
    // A header matches on "name:" at the start of a line, compared in lower case; e.g. for
    // "Content-Length", the line "content-length:  42" gives "42" once the leading blanks are
    // dropped.
    std::string wanted = to_lower_ascii(name) + ":";
    // The status line is skipped because the search starts after the first CRLF; head has no
    // trailing CRLF, so the last header runs to the end of the string.
    size_t line = head.find("\r\n");
    while (line != std::string::npos) {
        size_t start = line + 2, end = head.find("\r\n", start);
        std::string text = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (to_lower_ascii(text.substr(0, wanted.size())) == wanted) {
            std::string value = text.substr(wanted.size());
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
        line = end;
    }
    return "";
}

staged_program::staged_program() {
    const fs::path stage = QS_STAGE_DIR;
    // The program runs from this folder, so the executable and its three folders are copied in
    // side by side; these calls throw when the stage lacks any of them.
    fs::copy_file(stage / "Quillstream", folder.path("Quillstream"));
    for (const char* sub : {"plugins", "skins", "http_vlc"})
        fs::copy(stage / sub, folder.path(sub), fs::copy_options::recursive);
}

staged_program::~staged_program() {
    stop();
    // stop() comes first so the program gets its /quit before the groups are killed.
    for (pid_t group : runs_) end_child_group(group);
}

std::string staged_program::reserve_port() {
    // Each call adds one more reservation, and none is given up before the object ends.
    vlc_ports_.push_back(std::make_unique<reserved_port>());
    return vlc_ports_.back()->text();
}

std::string staged_program::power_actions() const { return temp_folder::read(folder.path(power_record_file)); }

bool staged_program::spawn(const std::map<std::string, std::string>& environment) {
    // A port set by listen_on wins; otherwise the reserved one is used, so port_ stays the same
    // from one start to the next.
    port_ = chosen_port_ > 0 ? chosen_port_ : http_port_.number();
    child_setup setup;
    setup.output_file = folder.path(output_file);
    setup.environment.push_back("QS_HTTP_PORT=" + std::to_string(port_));
    // Never the real power control, whatever the caller's environment holds.
    if (!environment.count("QS_POWER_RECORD"))
        setup.environment.push_back("QS_POWER_RECORD=" + folder.path(power_record_file));
    for (const auto& [name, value] : environment) setup.environment.push_back(name + "=" + value);
    pid_ = start_child(folder.path("Quillstream"), {}, setup);
    // start_child returns 0 when the fork or the exec fails; pid_ goes back to -1, so end_program
    // and wait_for_exit treat the program as not running.
    if (pid_ <= 0) {
        pid_ = -1;
        return false;
    }
    // The child leads a process group of its own, and every successful start is kept here for the
    // destructor.
    runs_.push_back(pid_);
    return true;
}

int staged_program::run_until_exit(const std::map<std::string, std::string>& environment,
                                   std::chrono::milliseconds limit) {
    if (!spawn(environment)) return -1;
    int status = 0;
    // On timeout pid_ stays set, so a later stop() still ends the running program.
    if (!eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit)) return -1;
    pid_ = -1;
    exit_status_ = status;
    // A death by signal gives -1, as a timeout does; the raw status stays in exit_status_.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool staged_program::start(const std::map<std::string, std::string>& environment) {
    if (!spawn(environment)) return false;
    bool ended = false;
    // Each poll first reaps a child that has already exited and then tries a loopback connection;
    // whichever succeeds ends the wait, and ended tells the two apart.
    bool answers = eventually(
        [&] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // A start-up error: no use waiting.
                pid_ = -1;
                exit_status_ = status;
                ended = true;
                return true;
            }
            int fd = connect_to_loopback(port_);
            if (fd < 0) return false;
            ::close(fd);
            return true;
        },
        60s);
    // True only when a connection succeeded within 60 seconds while the child was still alive.
    return answers && !ended;
}

void staged_program::write_settings(const std::string& sections) {
    folder.write("Quillstream.xml",
                 "<Quillstream><Appearance><Background>0</Background></Appearance>" + sections + "</Quillstream>");
}

bool staged_program::start_with_fake_vlc(int vlc_port, const std::map<std::string, std::string>& environment) {
    // The VLC path names no file, so the program cannot start a real VLC.
    folder.write("Quillstream.xml",
                 "<Quillstream><Appearance><Background>0</Background></Appearance>"
                 "<VLC><Path>/nonexistent/vlc</Path><HttpPassword>secret</HttpPassword></VLC>"
                 "</Quillstream>");
    std::map<std::string, std::string> variables = environment;
    // This overrides any QS_VLC_HTTP_PORT the caller passed.
    variables["QS_VLC_HTTP_PORT"] = std::to_string(vlc_port);
    return start(variables);
}

std::string unquoted_link_starting(const std::string& page, const std::string& prefix) {
    size_t at = page.find("<a href=" + prefix);
    if (at == std::string::npos) return "";
    // 8 is the length of "<a href=". The target runs to the next '>'; e.g. "<a href=/play?f=1>"
    // with prefix "/play" gives "/play?f=1".
    size_t start = at + 8;
    return page.substr(start, page.find('>', start) - start);
}

bool staged_program::start_with_real_vlc(bool background) {
    // The first reserved port becomes the UDP stream's destination and the second becomes VLC's
    // HTTP port; both stay reserved while the object lives.
    folder.write("Quillstream.xml",
                 std::string("<Quillstream><Appearance><Background>") + (background ? "1" : "0") +
                     "</Background></Appearance>"
                 "<Settings><CloseVLCOnQuit>1</CloseVLCOnQuit></Settings>"
                 "<VLC><Path>/usr/bin/vlc</Path><Visible>0</Visible>"
                 "<Options>--quiet --no-video-title-show --aout dummy --sout-standard-access=udp "
                 "--sout-standard-mux=ts --sout-standard-dst=127.0.0.1:" +
                     reserve_port() + "</Options></VLC></Quillstream>");
    real_vlc_port_ = std::stoi(reserve_port());
    // TMPDIR gives the program a temporary folder inside the test folder.
    return start({{"QS_VLC_HTTP_PORT", std::to_string(real_vlc_port_)}, {"TMPDIR", folder.make_dir("tmp")}});
}

bool staged_program::stop(int signal_number) {
    // The VLC shutdown below is sent even when the program did not end in time.
    bool ended = end_program(signal_number);
    if (real_vlc_port_ != 0) {
        // Sent from the program folder, whose settings hold VLC's password.
        scoped_current_folder inside(folder.path());
        // setenv changes the test process's own environment, and the variable stays set after this
        // call.
        setenv("QS_VLC_HTTP_PORT", std::to_string(real_vlc_port_).c_str(), 1);
        run_vlc_command_http("shutdown");
        // Reset so that a second stop, such as the one from the destructor, sends nothing more.
        real_vlc_port_ = 0;
    }
    return ended;
}

bool staged_program::end_program(int signal_number) {
    // There is nothing to end when the program never started, has already ended, or failed to
    // start.
    if (pid_ <= 0) return true;
    // /quit runs the whole stop sequence (plug-ins unloaded, VLC closed).
    if (signal_number == 0)
        get("/quit");
    else
        ::kill(pid_, signal_number);
    int status = 0;
    auto ended_within = [&](std::chrono::milliseconds limit) {
        return eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    };
    // The ending escalates: 30 s for /quit or the signal, then SIGTERM for 10 s, then SIGKILL and
    // a blocking wait. The result is true only when the first stage worked, but the process is
    // waited for either way.
    bool ended = ended_within(30s);
    if (!ended) {
        ::kill(pid_, SIGTERM);
        if (!ended_within(10s)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    pid_ = -1;
    exit_status_ = status;
    return ended;
}

bool staged_program::wait_for_exit(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return true;
    int status = 0;
    // On timeout pid_ stays set and the program keeps running.
    if (!eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit)) return false;
    pid_ = -1;
    exit_status_ = status;
    return true;
}

namespace {

// Command, state and parent of a process from /proc/<pid>/stat; false when
// it is gone.
bool process_state(const fs::path& folder, std::string& command, char& state, pid_t& parent) {
    // "pid (command) state ppid ...": the command may hold blanks and parentheses.
    const std::string stat = temp_folder::read(folder / "stat");
    // rfind takes the last ')' so a command that holds parentheses stays whole. The state is two
    // characters after it and the parent id begins two after that; e.g. "12 (a (b)) S 7" gives
    // command "a (b)", state 'S' and parent 7.
    const size_t start = stat.find('('), end = stat.rfind(')');
    // A process that is gone reads as "", which fails here; the size check keeps the parent field
    // inside the string.
    if (start == std::string::npos || end == std::string::npos || end + 4 >= stat.size()) return false;
    command = stat.substr(start + 1, end - start - 1);
    state = stat[end + 2];
    parent = std::atoi(stat.c_str() + end + 4);
    return true;
}

}  // namespace

bool process_is_running(pid_t pid) {
    std::string command;
    char state = 0;
    pid_t parent = 0;
    // A pid of 0 or less is never running, and state 'Z' marks a zombie.
    return pid > 0 && process_state(fs::path("/proc") / std::to_string(pid), command, state, parent) && state != 'Z';
}

std::vector<pid_t> staged_program::child_processes(const std::string& command_prefix) const {
    std::vector<pid_t> children;
    if (pid_ <= 0) return children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Only the numeric entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string command;
        char state = 0;
        pid_t parent = 0;
        // rfind at position 0 tests for a prefix, and an empty prefix matches every command.
        if (process_state(entry.path(), command, state, parent) && parent == pid_ && state != 'Z' &&
            command.rfind(command_prefix, 0) == 0)
            children.push_back(std::atoi(name.c_str()));
    }
    return children;
}

http_answer staged_program::get(const std::string& uri, const std::string& referer) const {
    // HTTP/1.0 asks for no kept-alive connection; send still stops at Content-Length when the
    // server keeps the connection open.
    std::string request = "GET " + uri + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    if (!referer.empty()) request += "Referer: http://127.0.0.1:" + std::to_string(port_) + referer + "\r\n";
    http_answer answer = send(request + "\r\n");
    const std::string location = answer.header("Location");
    // Only a 303 to a path of the program is followed, and the current uri becomes the next
    // request's Referer.
    if (answer.status == 303 && location.rfind("/", 0) == 0) return get(location, uri);
    return answer;
}

http_answer staged_program::send(const std::string& request) const {
    http_answer answer;
    int fd = connect_to_loopback(port_);
    // Without a connection the answer keeps status 0 and an empty head and body.
    if (fd < 0) return answer;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string data;
    char buffer[65536];
    // Reading takes at most 60 seconds overall, and each poll waits one second so the deadline is
    // checked often. It stops at end of stream, at an error, or at an answer complete by its
    // Content-Length.
    auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        data.append(buffer, size_t(n));
        // A kept-alive answer with a length ends there.
        size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos) {
            http_answer partial;
            partial.head = data.substr(0, end);
            std::string length = partial.header("Content-Length");
            // E.g. a head ending at offset 100 with Content-Length 5 is complete once 109 bytes
            // have arrived.
            if (!length.empty() && data.size() >= end + 4 + std::stoul(length)) break;
        }
    }
    ::close(fd);
    size_t end = data.find("\r\n\r\n");
    // Without a blank line the whole data becomes the head and the body is empty.
    answer.head = data.substr(0, end);
    answer.body = end == std::string::npos ? "" : data.substr(end + 4);
    // The status code begins at offset 9, after "HTTP/1.x "; e.g. "HTTP/1.0 303 See Other" gives
    // 303. Anything else leaves status at 0.
    if (data.rfind("HTTP/", 0) == 0 && data.size() > 12) answer.status = std::atoi(data.c_str() + 9);
    return answer;
}

}  // namespace qs::test
