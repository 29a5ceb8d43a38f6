#include "support/xvfb_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/test_children.h"

namespace qs::test {

namespace {

using namespace std::chrono_literals;

constexpr const char* xvfb_program = "/usr/bin/Xvfb";
constexpr auto start_limit = 30s;

// Xlib's own handler ends the process on any error, such as BadWindow for a
// window that closed between a search and a look at it.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The display number Xvfb writes on the descriptor once it accepts clients;
// -1 when it ends or the time runs out first.
int read_display_number(int fd) {
    std::string text;
    const auto until = std::chrono::steady_clock::now() + start_limit;
    while (text.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return -1;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char buffer[16];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return -1;
        text.append(buffer, size_t(n));
    }
    return std::atoi(text.c_str());
}

}  // namespace

bool xvfb_display::available() { return ::access(xvfb_program, X_OK) == 0; }

xvfb_display::xvfb_display() {
    XSetErrorHandler(ignore_x_error);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
    // -noreset: a server resets when its last client leaves, and refuses
    // connections meanwhile.
    child_setup setup;
    setup.output_file = folder_.path("xvfb.log");
    setup.descriptors = {{report[1], 3}};
    pid_ = start_child(xvfb_program, {"-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x800x24"},
                       setup);
    ::close(report[1]);
    int number = pid_ > 0 ? read_display_number(report[0]) : -1;
    ::close(report[0]);
    if (number < 0) {
        if (pid_ > 0) end_child(pid_, 2s);
        pid_ = 0;
        throw std::runtime_error("Xvfb could not start: " + temp_folder::read(folder_.path("xvfb.log")));
    }
    name_ = ":" + std::to_string(number);
}

xvfb_display::~xvfb_display() {
    if (pid_ > 0) end_child(pid_, 5s);
}

}  // namespace qs::test
