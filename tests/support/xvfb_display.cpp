#include "support/xvfb_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "platform/child_process.h"
#include "support/eventually.h"

namespace qs::test {

namespace {

constexpr const char* xvfb_program = "/usr/bin/Xvfb";

// Xvfb runs with -noreset: a server resets when its last client leaves, and
// refuses connections meanwhile.
bool display_answers(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

bool number_taken(int number) {
    std::string n = std::to_string(number);
    return ::access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0 ||
           ::access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0;
}

}  // namespace

bool xvfb_display::available() { return ::access(xvfb_program, X_OK) == 0; }

xvfb_display::xvfb_display() {
    // Another test may take the same free number at the same moment: the
    // loser's server ends at once, and it tries the next one.
    int first = 100 + int(::getpid() % 800);
    for (int number = first; number < first + 40; ++number) {
        if (number_taken(number)) continue;
        std::string name = ":" + std::to_string(number);
        pid_t pid = spawn_process(xvfb_program, {name, "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x800x24"});
        if (pid <= 0) break;
        eventually([&] { return process_ended(pid) || display_answers(name); }, std::chrono::seconds(10));
        if (!process_ended(pid) && display_answers(name)) {
            pid_ = pid;
            name_ = name;
            return;
        }
        terminate_process(pid, std::chrono::milliseconds(1000));
    }
    throw std::runtime_error("Xvfb could not start");
}

xvfb_display::~xvfb_display() {
    if (pid_ > 0) terminate_process(pid_, std::chrono::milliseconds(2000));
}

}  // namespace qs::test
