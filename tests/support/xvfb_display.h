#pragma once
// An X server of the test's own (Xvfb), on a display number it picks itself
// among the free ones, for tests of what the program does on a desktop:
//
//   qs::test::xvfb_display desktop;            // throws when it cannot start
//   start_child(..., {.environment = {"DISPLAY=" + desktop.name()}});
//
// From the first one on, X errors in the test's own X calls (a window that
// closed between two calls) are ignored, the calls answering nothing, where
// Xlib would end the test process. The destructor ends the server by its
// process id.
#include <sys/types.h>

#include <string>

#include "support/temp_folder.h"

namespace qs::test {

class xvfb_display {
public:
    xvfb_display();
    ~xvfb_display();
    xvfb_display(const xvfb_display&) = delete;
    xvfb_display& operator=(const xvfb_display&) = delete;

    // ":<number>"
    const std::string& name() const { return name_; }
    // A folder for the output of the desktop's programs (Xvfb's own is there).
    temp_folder& folder() { return folder_; }

    // Whether the Xvfb program is installed here.
    static bool available();

private:
    temp_folder folder_;
    pid_t pid_ = 0;
    std::string name_;
};

}  // namespace qs::test
