#pragma once
// Processes a test starts (the staged program, Xvfb, a tray, Chromium), none
// of which outlives the test, however the test ends: a return, an abort, a
// sanitizer report, a signal, or ctest's kill.
//
//   qs::test::child_setup setup;
//   setup.output_file = dir.path("xvfb.log");
//   setup.descriptors = {{pipe[1], 3}};
//   pid_t pid = qs::test::start_child("/usr/bin/Xvfb", {"-displayfd", "3"}, setup);
//   ...
//   qs::test::end_child(pid, 2s);
//
// Each child leads a process group of its own, so its own children (the
// program's VLC, Chromium's helpers) are ended with it. Started from the
// test's main thread, it gets SIGKILL as soon as the test process dies (the
// signal follows the thread that started it, so other threads' children do
// without). Besides, a small watcher process, forked before main by every test
// binary, kills every group still registered, and the test's own one (what the
// code under test started, such as a VLC), once the test process is gone.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace qs::test {

struct child_setup {
    // Added to the test's environment, or replacing a variable ("NAME=value").
    std::vector<std::string> environment;
    // Names of variables of the test's environment the child does not get.
    std::vector<std::string> unset;
    // Standard output and error are appended to this file ("" drops them),
    // never to the test's own, which ctest reads until every writer is gone.
    std::string output_file;
    // Standard error alone, when it must be read apart ("": output_file).
    std::string error_file;
    // Descriptors of the test handed to the child under their own number
    // (3 and up): {ours, theirs}. The test keeps (and closes) its own.
    std::vector<std::pair<int, int>> descriptors;
};

// Starts program (an absolute path) with its arguments (argv[1]...); its
// standard input reads nothing. The process id, or 0 when it did not start.
pid_t start_child(const std::string& program, const std::vector<std::string>& arguments,
                  const child_setup& setup = {});

// Ends the child and its process group: SIGTERM, then SIGKILL to whatever is
// left after grace. Reaps the child; its wait status, or -1.
int end_child(pid_t pid, std::chrono::milliseconds grace);

// Kills what is left of the process group of a child the test has reaped
// itself (a VLC its program started), and stops watching it.
void end_child_group(pid_t pid);

// Set up once per test process, before main (test_process_guard.cpp): the
// watcher, and a process group of the test's own when it runs among others'
// (ctest puts every test in its own group); a test that ctest runs is killed
// when ctest is.
void guard_test_process();

}  // namespace qs::test
