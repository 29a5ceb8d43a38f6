#include "support/test_children.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace qs::test {

namespace {

using namespace std::chrono_literals;

// The test's end of the watcher's socket; -1 without a watcher.
int watcher_socket = -1;

// "+<group>" starts watching a process group, "-<group>" stops: one short
// write each, so threads need no lock.
void tell_watcher(char sign, pid_t group) {
    if (watcher_socket < 0 || group <= 0) return;
    char line[32];
    int length = std::snprintf(line, sizeof line, "%c%d\n", sign, int(group));
    [[maybe_unused]] ssize_t sent = ::send(watcher_socket, line, size_t(length), MSG_NOSIGNAL);
}

// The watcher's life: it reads the groups to watch until the test's end of
// the socket closes, which happens when the test process is gone, and then
// kills what is left of them. Forked before main, while the test has a single
// thread, so it may run ordinary code; it keeps none of the test's
// descriptors, so ctest's output pipe does not wait for it.
[[noreturn]] void watch_groups(int socket) {
    ::prctl(PR_SET_NAME, "qs-test-watcher");
    int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    ::close_range(3, unsigned(socket) - 1, 0);
    ::close_range(unsigned(socket) + 1, ~0U, 0);
    constexpr size_t most = 4096;
    pid_t groups[most];
    size_t count = 0;
    char line[32];
    size_t used = 0;
    char byte;
    for (;;) {
        ssize_t n = ::read(socket, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (byte != '\n') {
            if (used + 1 < sizeof line) line[used++] = byte;
            continue;
        }
        line[used] = '\0';
        used = 0;
        pid_t group = pid_t(std::atoi(line + 1));
        if (group <= 0) continue;
        if (line[0] == '+' && count < most) {
            groups[count++] = group;
        } else if (line[0] == '-') {
            for (size_t i = 0; i < count; ++i)
                if (groups[i] == group) {
                    groups[i] = groups[--count];
                    break;
                }
        }
    }
    for (size_t i = 0; i < count; ++i) ::kill(-groups[i], SIGKILL);
    ::_exit(0);
}

// The command name of a process ("" when gone); runs before main, so
// without streams.
std::string command_of(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/comm", int(pid));
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    char name[64];
    ssize_t n = ::read(fd, name, sizeof name);
    ::close(fd);
    if (n <= 0) return "";
    const std::string text(name, size_t(n));
    return text.substr(0, text.find('\n'));
}

// A copy of the descriptor above the numbers a child is given, closed at exec.
int high_copy(int fd) { return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 64); }

int open_output(const std::string& path) {
    return ::open(path.empty() ? "/dev/null" : path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

std::string variable_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

void guard_test_process() {
    if (watcher_socket >= 0) return;
    // ctest runs its tests in its own process group: a group of the test's
    // own lets the watcher end what the code under test started (a VLC)
    // without touching ctest. A test that already leads its group (a shell's
    // job, maybe a pipeline with a pager) is left as it is.
    bool own_group = ::getpgrp() != ::getpid() && ::setpgid(0, 0) == 0;
    // Killed with ctest, rather than left running with nobody to read it.
    const pid_t parent = ::getppid();
    if (command_of(parent) == "ctest") {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
    }
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return;
    const pid_t watcher = ::fork();
    if (watcher < 0) {
        ::close(sockets[0]);
        ::close(sockets[1]);
        return;
    }
    if (watcher == 0) {
        ::close(sockets[0]);
        // Out of the test's group, which it is there to kill.
        ::setpgid(0, 0);
        watch_groups(sockets[1]);
    }
    ::close(sockets[1]);
    watcher_socket = sockets[0];
    if (own_group) tell_watcher('+', ::getpid());
}

pid_t start_child(const std::string& program, const std::vector<std::string>& arguments, const child_setup& setup) {
    // Everything the child needs is made before the fork: after it, in a test
    // with threads, the child makes system calls only.
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string name = variable_name(*e);
        auto named = [&](const std::string& entry) { return variable_name(entry) == name; };
        if (std::none_of(setup.environment.begin(), setup.environment.end(), named) &&
            std::find(setup.unset.begin(), setup.unset.end(), name) == setup.unset.end())
            env.push_back(*e);
    }
    env.insert(env.end(), setup.environment.begin(), setup.environment.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open_output(setup.output_file);
    const int err = setup.error_file.empty() ? -1 : open_output(setup.error_file);
    // Numbered above every target, so no dup2 below overwrites a source.
    std::vector<std::pair<int, int>> moves = {{high_copy(in), 0}, {high_copy(out), 1},
                                              {high_copy(err >= 0 ? err : out), 2}};
    for (const auto& [ours, theirs] : setup.descriptors) moves.emplace_back(high_copy(ours), theirs);
    for (int fd : {in, out, err})
        if (fd >= 0) ::close(fd);
    int highest = 2;
    for (const auto& move : moves) highest = std::max(highest, move.second);
    // The exec's failure comes back through this pipe; success closes it.
    int failure[2] = {-1, -1};
    bool ready = ::pipe2(failure, O_CLOEXEC) == 0;
    for (const auto& move : moves) ready = ready && move.first >= 0;

    const pid_t parent = ::getpid();
    const bool from_main_thread = ::gettid() == parent;
    pid_t pid = ready ? ::fork() : -1;
    if (pid == 0) {
        ::setpgid(0, 0);
        if (from_main_thread) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
        }
        // Nothing the test blocks or ignores (SIGPIPE) carries over.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction by_default {};
        by_default.sa_handler = SIG_DFL;
        for (int number = 1; number < NSIG; ++number) ::sigaction(number, &by_default, nullptr);
        for (const auto& [ours, theirs] : moves) ::dup2(ours, theirs);
        // The test's other descriptors (sockets without close-on-exec among
        // them) stay with the test.
        ::close_range(unsigned(highest) + 1, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execve(argv[0], argv.data(), envp.data());
        int error = errno;
        [[maybe_unused]] ssize_t told = ::write(failure[1], &error, sizeof error);
        ::_exit(127);
    }
    for (const auto& move : moves)
        if (move.first >= 0) ::close(move.first);
    if (failure[1] >= 0) ::close(failure[1]);
    if (pid < 0) {
        if (failure[0] >= 0) ::close(failure[0]);
        return 0;
    }
    // Watched from the start: the group is the child's own before it execs.
    ::setpgid(pid, pid);
    tell_watcher('+', pid);
    int error = 0;
    ssize_t n;
    while ((n = ::read(failure[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    ::close(failure[0]);
    if (n > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        tell_watcher('-', pid);
        return 0;
    }
    return pid;
}

int end_child(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) return -1;
    ::kill(-pid, SIGTERM);
    int status = -1;
    const auto until = std::chrono::steady_clock::now() + grace;
    pid_t reaped = 0;
    while ((reaped = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    if (reaped == 0) {
        ::kill(-pid, SIGKILL);
        while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {}
    }
    end_child_group(pid);
    return reaped == pid ? status : -1;
}

void end_child_group(pid_t pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGKILL);
    tell_watcher('-', pid);
}

}  // namespace qs::test
