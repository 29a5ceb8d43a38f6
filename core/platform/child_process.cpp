#include "platform/child_process.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <mutex>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/process_slots.h"

extern char** environ;

namespace qs {

namespace {

std::string env_name(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// A child's argument and environment vectors, ready for exec.
class child_command {
public:
    child_command(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment) {
        for (char** e = environ; e && *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const auto& extra : environment)
                if (env_name(extra) == env_name(entry)) replaced = true;
            if (!replaced) env_.push_back(std::move(entry));
        }
        env_.insert(env_.end(), environment.begin(), environment.end());
        argv_.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : arguments) argv_.push_back(const_cast<char*>(a.c_str()));
        argv_.push_back(nullptr);
        for (auto& e : env_) envp_.push_back(e.data());
        envp_.push_back(nullptr);
    }
    char** argv() { return argv_.data(); }
    char** envp() { return envp_.data(); }

private:
    std::vector<std::string> env_;
    std::vector<char*> argv_, envp_;
};

}  // namespace

pid_t spawn_process(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, int* failure, int output) {
    child_command command(program, arguments, environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, 1);
        posix_spawn_file_actions_adddup2(&actions, output, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    // Listening sockets and files of ours must not live on in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A child must not inherit signals we block or ignore (SIGPIPE).
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, command.argv(), command.envp());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure) *failure = error;
    return error == 0 ? pid : 0;
}

namespace {

// Forks and execs the child as spawn_process does, the child set to be killed
// when this thread ends. Between fork and exec only async-signal-safe calls:
// the other threads of the program may hold any lock.
pid_t fork_tied_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, int output, int& error) {
    child_command command(program, arguments, environment);
    int report[2];  // the child's exec error, if any; closed by a successful exec
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        return 0;
    }
    const pid_t parent = ::getpid();
    const long open_max = ::sysconf(_SC_OPEN_MAX);
    sigset_t all, previous;
    sigfillset(&all);
    // No handler of ours may run in the child.
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program ended before the line above: nothing will kill us then.
        if (::getppid() != parent) ::_exit(127);
        int in = ::open("/dev/null", O_RDONLY), out = output >= 0 ? output : ::open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || (output >= 0 && ::dup2(out, 2) < 0)) {
            int e = errno;
            [[maybe_unused]] ssize_t n = ::write(report[1], &e, sizeof e);
            ::_exit(127);
        }
        // Listening sockets and files of ours must not live on in the child.
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
            for (long fd = 3; fd < open_max; ++fd) ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        // Nothing we block or ignore (SIGPIPE) is inherited.
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        for (int signal_number = 1; signal_number < NSIG; ++signal_number)
            ::sigaction(signal_number, &default_action, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program.c_str(), command.argv(), command.envp());
        int e = errno;
        [[maybe_unused]] ssize_t n = ::write(report[1], &e, sizeof e);
        ::_exit(127);
    }
    const int fork_error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        error = fork_error;
        return 0;
    }
    int exec_error = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &exec_error, sizeof exec_error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == sizeof exec_error) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        error = exec_error;
        return 0;
    }
    error = 0;
    return pid;
}

// The thread that starts tied children: one per program, in the module that
// owns the slot (the executable, which is never unloaded), alive until the
// program ends. Its state is never destroyed, since the thread still waits
// on it while the program exits.
struct tied_start {
    const std::string& program;
    const std::vector<std::string>& arguments;
    const std::vector<std::string>& environment;
    int output;
    pid_t pid = 0;
    int error = 0;
    bool done = false;
};

struct keeper_state {
    std::mutex lock;
    std::condition_variable changed;
    tied_start* pending = nullptr;  // guarded by lock
    bool running = false;           // guarded by lock
};

keeper_state& keeper() {
    static keeper_state* state = new keeper_state;  // never freed, see above
    return *state;
}

[[noreturn]] void keep_tied_children() {
    keeper_state& k = keeper();
    std::unique_lock hold(k.lock);
    for (;;) {
        k.changed.wait(hold, [&k] { return k.pending != nullptr && !k.pending->done; });
        tied_start& start = *k.pending;
        hold.unlock();
        int error = 0;
        const pid_t pid = fork_tied_child(start.program, start.arguments, start.environment, start.output, error);
        hold.lock();
        start.pid = pid;
        start.error = error;
        start.done = true;
        k.changed.notify_all();
    }
}

}  // namespace

pid_t spawn_tied_here(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, int* failure, int output) {
    keeper_state& k = keeper();
    tied_start start{program, arguments, environment, output};
    std::unique_lock hold(k.lock);
    if (!k.running) {
        std::thread(keep_tied_children).detach();
        k.running = true;
    }
    k.changed.wait(hold, [&k] { return k.pending == nullptr; });
    k.pending = &start;
    k.changed.notify_all();
    k.changed.wait(hold, [&start] { return start.done; });
    k.pending = nullptr;
    k.changed.notify_all();
    if (failure) *failure = start.error;
    return start.pid;
}

pid_t spawn_tied_process(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, int* failure, int output) {
    return QS_PROGRAM_SLOT(qs_process_tied_children_slot).spawn(program, arguments, environment, failure, output);
}

bool process_ended(pid_t pid) {
    if (pid <= 0) return true;
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
    return info.si_pid == pid;
}

namespace {

bool reap(pid_t pid, int& status) {
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r == pid;
}

}  // namespace

int wait_process(pid_t pid) {
    int status = 0;
    if (pid <= 0 || !reap(pid, status)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool terminate_process(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) return false;
    // Only a child of ours that still runs is signalled: an id we do not own
    // (or no longer own) may belong to anything by now.
    if (!process_ended(pid)) {
        kill(pid, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + grace;
        while (!process_ended(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!process_ended(pid)) kill(pid, SIGKILL);
    }
    int status = 0;
    return reap(pid, status);
}

std::vector<std::string> split_command_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
            ++i;
        } else if (c == '\'') {
            in_word = true;
            size_t end = text.find('\'', i + 1);
            if (end == std::string_view::npos) end = text.size();
            word.append(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '"') {
            in_word = true;
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < text.size() &&
                    std::strchr("\"\\$`", text[i + 1]) != nullptr) {
                    word += text[i + 1];
                    i += 2;
                } else {
                    word += text[i++];
                }
            }
            ++i;
        } else if (c == '\\') {
            in_word = true;
            if (i + 1 < text.size()) word += text[i + 1];
            i += 2;
        } else {
            in_word = true;
            word += c;
            ++i;
        }
    }
    if (in_word) words.push_back(std::move(word));
    return words;
}

}  // namespace qs
