#pragma once
// An X server of the test's own (Xvfb) on a display number nothing else uses,
// for tests of what the program does on a desktop:
//
//   qs::test::xvfb_display desktop;            // throws when it cannot start
//   spawn_process(..., {"DISPLAY=" + desktop.name()});
//
// The destructor ends it by its process id.
#include <sys/types.h>

#include <string>

namespace qs::test {

class xvfb_display {
public:
    xvfb_display();
    ~xvfb_display();
    xvfb_display(const xvfb_display&) = delete;
    xvfb_display& operator=(const xvfb_display&) = delete;

    // ":<number>"
    const std::string& name() const { return name_; }

    // Whether the Xvfb program is installed here.
    static bool available();

private:
    pid_t pid_ = 0;
    std::string name_;
};

}  // namespace qs::test
