#pragma once
// Child processes started with an argument vector, never through a shell,
// and ended by their process id, never by name.
#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qs {

// Starts `program` with `arguments` (argv[1]...; argv[0] is the program). The
// child gets this process's environment with `environment` ("NAME=value")
// added or replacing, stdin on /dev/null, stdout on /dev/null and stderr
// inherited (or both on `output` when it is a descriptor), and no other
// descriptor of ours. Returns the process id, or 0 when nothing started
// (the error number then goes to *failure when given: ENOENT, EACCES...).
pid_t spawn_process(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {}, int* failure = nullptr, int output = -1);

// spawn_process for a child that must not outlive this program, however the
// program ends (SIGKILL included): the kernel kills the child (SIGKILL, set
// with PR_SET_PDEATHSIG before exec) when the thread that started it ends.
// So every such child is started by one thread of the executable that lasts
// as long as the program, whichever module asks (a program-wide slot, see
// platform/process_slots.h). The child is ours to reap as any other.
pid_t spawn_tied_process(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {}, int* failure = nullptr,
                         int output = -1);

// Whether the child has ended (without reaping it, so its id stays ours).
// A process that is not our child counts as ended.
bool process_ended(pid_t pid);

// Waits for the child to end and reaps it; its exit status, or -1.
int wait_process(pid_t pid);

// Asks the child to end (SIGTERM), then kills it (SIGKILL) when it is still
// there after `grace`, and reaps it. True when the process is gone.
bool terminate_process(pid_t pid, std::chrono::milliseconds grace);

// Splits a command-line text into words as a POSIX shell would: blanks
// separate words, single quotes keep everything, double quotes keep all but
// \" \\ \$ \` (backslash escapes), a backslash outside quotes keeps the next
// character. Nothing is expanded. An unterminated quote runs to the end.
std::vector<std::string> split_command_words(std::string_view text);

}  // namespace qs
