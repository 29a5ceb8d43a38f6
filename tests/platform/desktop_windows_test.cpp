// Showing and hiding a desktop window found by its title, on an X server of
// the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/desktop_windows.h"
#include "support/xvfb_display.h"

// Last: Xlib's macros (None, Status...) would clash with the headers above.
#include <X11/Xlib.h>

namespace qs::test {
namespace {

using namespace std::chrono_literals;

// Fixture giving each test its own Xvfb server. SetUp points DISPLAY at that server so the test's
// Xlib connection and toggle_window_with_title both reach it. It skips the test when Xvfb is
// unavailable.
class DesktopWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb_display::available()) GTEST_SKIP() << "no Xvfb";
        desktop_ = std::make_unique<xvfb_display>();
        setenv("DISPLAY", desktop_->name().c_str(), 1);
        // XOpenDisplay(nullptr) reads DISPLAY, so the setenv above has to come first.
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
        unsetenv("DISPLAY");
    }

    Window titled_window(const char* title) {
        Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 100, 0, 0, 0);
        XStoreName(display_, window, title);
        XMapWindow(display_, window);
        // XSync makes the map request reach the server before the test checks or toggles the
        // window.
        XSync(display_, False);
        return window;
    }
    // A window counts as shown only when its map state is IsViewable. Syncing first flushes this
    // connection, so the attributes read back are the server's current ones.
    bool shown(Window window) {
        XSync(display_, False);
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
    }

    Display* display_ = nullptr;

private:
    std::unique_ptr<xvfb_display> desktop_;
};

TEST_F(DesktopWindows, TitleDifferingOnlyInCaseFindsTheWindowAndTogglesIt) {
    Window other = titled_window("Autre fenêtre");
    Window vlc = titled_window("VLC media player");
    ASSERT_TRUE(shown(vlc));

    // The title matches whatever its case, and toggling hides the shown window while the other
    // window stays shown.
    EXPECT_TRUE(toggle_window_with_title("vlc MEDIA Player"));
    EXPECT_FALSE(shown(vlc));
    EXPECT_TRUE(shown(other));
    EXPECT_TRUE(toggle_window_with_title("VLC media player"));
    EXPECT_TRUE(shown(vlc));

    // A mere prefix of the title does not match: the call reports false and the window stays
    // shown.
    EXPECT_FALSE(toggle_window_with_title("VLC"));
    EXPECT_TRUE(shown(vlc));
}

// With DISPLAY unset there is no server to reach, so the toggle reports false. The earlier DISPLAY
// is restored afterwards so later tests keep theirs.
TEST(DesktopWindowsWithoutDisplay, ToggleDoesNothing) {
    const char* saved = std::getenv("DISPLAY");
    std::string previous = saved ? saved : "";
    unsetenv("DISPLAY");
    EXPECT_FALSE(toggle_window_with_title("VLC media player"));
    if (saved) setenv("DISPLAY", previous.c_str(), 1);
}

}  // namespace
}  // namespace qs::test
