#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace qs {

// Starts a program with an argument vector (never through a shell). Nothing is
// started and the result is 0 when the path is not a regular file. Without
// wait, the result is the new process id (0 when the start failed), which the
// caller owns and reaps; with wait, the call returns 0 once the process ended.
// `hidden` has no meaning on this system (no console window to hide).
pid_t run_program(const std::string& program, const std::vector<std::string>& arguments,
                  bool hidden, bool wait);

}  // namespace qs
