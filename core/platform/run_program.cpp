#include "platform/run_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "base/paths.h"

extern char** environ;

namespace qs {

pid_t run_program(const std::string& program, const std::vector<std::string>& arguments,
                  bool hidden, bool wait) {
    if (classify_path(program) != path_file) return 0;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn reports a failed exec as an error, so a program that cannot
    // run gives 0 like one that is missing.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return 0;
    }
    if (!wait) return pid;
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

}  // namespace qs
