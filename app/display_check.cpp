#include "display_check.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

namespace qs {

bool display_available() {
    // A platform named outright (offscreen, vnc, ...) needs no X display;
    // xcb, Qt's default here, does.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string_view(platform).substr(0, 3) != "xcb") return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace qs
