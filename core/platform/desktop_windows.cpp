#include "platform/desktop_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

#include "base/textmap.h"

namespace qs {

namespace {

struct display_closer {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// A window may go away while it is looked at: Xlib's own handler would end
// the program for that.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

class x_errors_ignored {
public:
    x_errors_ignored() : previous_(XSetErrorHandler(ignore_x_error)) {}
    ~x_errors_ignored() { XSetErrorHandler(previous_); }
    x_errors_ignored(const x_errors_ignored&) = delete;
    x_errors_ignored& operator=(const x_errors_ignored&) = delete;

private:
    XErrorHandler previous_;
};

// The window's title: _NET_WM_NAME (UTF-8) when set, else WM_NAME.
std::string window_title(Display* display, Window window) {
    Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8_string, &type, &format, &count,
                           &remaining, &data) == Success &&
        data && type == utf8_string && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Hides the window when it shows, shows it otherwise.
void toggle_vlc_window_proc(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        XWithdrawWindow(display, window, DefaultScreen(display));
    else
        XMapRaised(display, window);
    XSync(display, False);
}

// The children of a window, topmost first.
std::vector<Window> children_of(Display* display, Window parent) {
    Window root = 0, parent_of_parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, parent, &root, &parent_of_parent, &children, &count) && children) {
        for (unsigned int i = count; i-- > 0;) windows.push_back(children[i]);
        XFree(children);
    }
    return windows;
}

}  // namespace

bool toggle_window_with_title(const std::string& title) {
    x_errors_ignored errors_ignored;
    std::unique_ptr<Display, display_closer> display(XOpenDisplay(nullptr));
    if (!display) return false;
    // A window manager that frames its windows puts the titled window one
    // level below the root's child; a hidden one goes back to the root.
    for (Window top : children_of(display.get(), DefaultRootWindow(display.get()))) {
        std::vector<Window> candidates{top};
        for (Window child : children_of(display.get(), top)) candidates.push_back(child);
        for (Window window : candidates) {
            if (!equal_ignoring_case(window_title(display.get(), window), title)) continue;
            toggle_vlc_window_proc(display.get(), window);
            return true;
        }
    }
    return false;
}

}  // namespace qs
