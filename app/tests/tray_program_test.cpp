// The program as a person runs it: on a server without a display, and on a
// desktop (Xvfb) whose tray (trayer) holds its icon, driven with the mouse
// and the keyboard through X's test extension.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "server/server_harness.h"
#include "support/fake_http_server.h"
#include "support/staged_program.h"
#include "support/temp_folder.h"
#include "support/test_children.h"
#include "support/xvfb_display.h"

// Last: Xlib's macros (None, Status...) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qs::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// How long a window, a menu or a program may take to show: a test that does
// not find it fails within this, however loaded the machine.
constexpr auto desktop_wait = 30s;

// WIFEXITED is false when the process died from a signal, so only a normal exit with status 0
// passes.
bool exited_with_0(int wait_status) { return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0; }

TEST(TrayProgram, WithoutADisplayItServesAndSaysItRunsWithoutWindows) {
    staged_program program;
    fake_http_server vlc;
    // Blanking DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM leaves the program no graphical
    // platform to find, while the fake server stands in for VLC.
    ASSERT_TRUE(program.start_with_fake_vlc(vlc.port(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}));
    EXPECT_EQ(program.get("/about").status, 200);
    EXPECT_EQ(program.get("/skin/home.tpl").status, 200);
    EXPECT_TRUE(program.stop());
    EXPECT_TRUE(exited_with_0(program.exit_status())) << program.exit_status();
    // The log line is how the program reports that it serves without an icon or windows.
    EXPECT_NE(temp_folder::read(program.folder.path("Quillstream.log"))
                  .find("Pas d'affichage graphique : le serveur tourne sans icône de notification ni fenêtres"),
              std::string::npos);
}

// A desktop with a tray, and the X calls a person's mouse and keyboard make.
class desktop_session {
public:
    // Starts trayer on the Xvfb display with its output saved to trayer.log, then opens a separate
    // X connection for the test's own calls.
    desktop_session() {
        child_setup setup;
        setup.environment = {"DISPLAY=" + x_.name()};
        setup.output_file = x_.folder().path("trayer.log");
        trayer_ = start_child("/usr/bin/trayer",
                              {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                               "--height", "24"},
                              setup);
        display_ = XOpenDisplay(x_.name().c_str());
        if (!display_) throw std::runtime_error("cannot open " + x_.name());
        Atom tray = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
        // A tray announces itself by owning the _NET_SYSTEM_TRAY_S0 selection; until it does, an
        // icon has nowhere to go, so the constructor throws rather than let the test race the
        // tray.
        if (!eventually([&] { return XGetSelectionOwner(display_, tray) != None; }, desktop_wait))
            throw std::runtime_error("trayer did not take the tray");
    }
    // The X connection is closed before trayer is ended, and trayer gets two seconds to stop.
    ~desktop_session() {
        if (display_) XCloseDisplay(display_);
        if (trayer_ > 0) end_child(trayer_, 2s);
    }

    const std::string& name() const { return x_.name(); }

    // A shown window of the program that matches, topmost first; 0 when none.
    Window find_window(const std::function<bool(Window, const XWindowAttributes&)>& wanted) {
        // XSync waits until the server has handled every earlier request, so windows mapped just
        // before are seen.
        XSync(display_, False);
        return search(DefaultRootWindow(display_), wanted);
    }
    // The tray icon: a window of the program that the tray took in.
    Window tray_icon() {
        // The icon is the program's window whose parent is not the root, because the tray
        // reparents icons into itself; windows one pixel wide or less are skipped.
        Window root = DefaultRootWindow(display_);
        return find_window([&](Window w, const XWindowAttributes& a) {
            Window parent = 0, unused = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display_, w, &unused, &parent, &children, &count)) return false;
            // XQueryTree allocates the child list, which must be freed even though only the parent
            // is used here.
            if (children) XFree(children);
            return parent != root && a.width > 1 && of_program(w);
        });
    }
    // A menu the program shows (a window the window manager does not handle).
    Window open_menu() {
        // Override-redirect windows bypass the window manager, which is how pop-up menus are
        // mapped.
        return find_window([&](Window w, const XWindowAttributes& a) { return a.override_redirect && of_program(w); });
    }
    Window window_titled(const std::string& title) {
        // "this->" is needed because the parameter named title hides the member function of the
        // same name.
        return find_window([&](Window w, const XWindowAttributes&) { return this->title(w) == title; });
    }

    // Moves the pointer to the window's center, then sends a press and release per time with a 50
    // ms pause; times = 2 gives the double click used on the icon.
    void click(Window window, unsigned int button, int times = 1) {
        move_to(window);
        for (int i = 0; i < times; ++i) {
            XTestFakeButtonEvent(display_, button, True, 0);
            XTestFakeButtonEvent(display_, button, False, 0);
            XFlush(display_);
            std::this_thread::sleep_for(50ms);
        }
    }
    void press(KeySym key) {
        // The keysym is mapped to a keycode of the server's current keymap, since XTest sends
        // keycodes.
        KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XFlush(display_);
        std::this_thread::sleep_for(50ms);
    }
    void move_to(Window window) {
        XWindowAttributes a;
        XGetWindowAttributes(display_, window, &a);
        int x = 0, y = 0;
        Window child = 0;
        // The window's center is converted to root coordinates, which XTestFakeMotionEvent
        // expects; screen -1 means the pointer's current screen.
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), a.width / 2, a.height / 2, &x, &y, &child);
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XFlush(display_);
    }

    // Opens the tray menu with a right click and chooses an item with the keys.
    void choose_in_tray_menu(const std::vector<KeySym>& keys) {
        Window icon = tray_icon();
        // ASSERT_* in a void helper returns only from the helper, so the calling test goes on, but
        // the failure still counts.
        ASSERT_NE(icon, 0u);
        click(icon, 3);
        // The keys are sent only once a menu window is visible; earlier presses would go
        // elsewhere.
        ASSERT_TRUE(eventually([&] { return open_menu() != 0; }, desktop_wait)) << "the tray menu did not open";
        for (KeySym key : keys) press(key);
        press(XK_Return);
    }

private:
    std::string title(Window w) {
        char* name = nullptr;
        std::string text;
        // XFetchName gives no string when the window has no name, so the result is empty in that
        // case.
        if (XFetchName(display_, w, &name) && name) {
            text = name;
            XFree(name);
        }
        return text;
    }
    bool of_program(Window w) {
        XClassHint hint{};
        // A window without a class hint is never counted as the program's; both hint strings are
        // freed whether or not it matches.
        if (!XGetClassHint(display_, w, &hint)) return false;
        bool ours = hint.res_class && std::string(hint.res_class) == "Quillstream";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        return ours;
    }
    // Depth-first search of viewable windows; a window that is not viewable is skipped with its
    // whole subtree.
    Window search(Window parent, const std::function<bool(Window, const XWindowAttributes&)>& wanted) {
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, parent, &root, &up, &children, &count)) return 0;
        Window found = 0;
        // XQueryTree lists children bottom to top, so counting down from count - 1 visits the
        // topmost first; the loop stops at the first match, and a count of 0 runs no turn.
        for (unsigned int i = count; i-- > 0 && !found;) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
            if (wanted(children[i], a))
                found = children[i];
            else
                found = search(children[i], wanted);
        }
        if (children) XFree(children);
        return found;
    }

    // Declared first, so the X server exists before trayer starts and the display opens, and is
    // destroyed only after the destructor's body has run.
    xvfb_display x_;
    pid_t trayer_ = 0;
    Display* display_ = nullptr;
};

bool desktop_tools_installed() { return xvfb_display::available() && fs::exists("/usr/bin/trayer"); }

TEST(TrayProgram, OnADesktopTheIconOpensSettingsAndFermerEndsTheProgramAndVlc) {
    if (!desktop_tools_installed()) GTEST_SKIP() << "no Xvfb or trayer";
    if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses to run as root (scripts/test.sh runs the tests as quillstream)";
    desktop_session desktop;
    staged_program program;
    // VLC starts with the program, hidden, without video and with a dummy audio output, so it runs
    // on the bare Xvfb display.
    program.folder.write("Quillstream.xml",
                         "<Quillstream><Settings><StartVLCOnStart>1</StartVLCOnStart></Settings>"
                         "<Appearance><Background>0</Background></Appearance>"
                         "<VLC><Path>/usr/bin/vlc</Path><Visible>0</Visible>"
                         "<Options>--no-video --aout dummy</Options></VLC></Quillstream>");
    // The desktop's opener of web addresses, as the program calls it.
    std::string opened = program.folder.path("opened.txt");
    // The script appends its first argument to opened.txt, so each address the program opens is
    // recorded one line at a time.
    std::string opener = program.folder.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    // owner_all includes execute permission, without which the script could not be run from PATH.
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The stub's folder comes first in PATH so it is found before any real opener; when PATH is
    // unset, /usr/bin:/bin are used.
    ASSERT_TRUE(program.start({{"DISPLAY", desktop.name()},
                               {"PATH", program.folder.path("bin") + ":" + (path ? path : "/usr/bin:/bin")},
                               {"QS_VLC_HTTP_PORT", program.reserve_port()}}));

    EXPECT_TRUE(eventually([&] { return desktop.tray_icon() != 0; }, desktop_wait)) << "no icon in the tray";
    EXPECT_EQ(program.get("/about").status, 200);
    std::vector<pid_t> vlc;
    // The lambda stores the found VLC processes so the test can later check that each of them has
    // ended.
    ASSERT_TRUE(eventually([&] { return !(vlc = program.child_processes("vlc")).empty(); }, desktop_wait)) << "VLC did not start";

    // A double click on the icon opens the settings page in the browser.
    desktop.click(desktop.tray_icon(), 1, 2);
    EXPECT_TRUE(eventually([&] { return temp_folder::read(opened) == "http://localhost:" + std::to_string(program.port()) + "/config\n"; }, desktop_wait))
        << temp_folder::read(opened);

    // "Fermer", the menu's last item.
    desktop.choose_in_tray_menu({XK_Up});
    ASSERT_TRUE(program.wait_for_exit(desktop_wait)) << "Fermer did not end the program";
    EXPECT_TRUE(exited_with_0(program.exit_status())) << program.exit_status();
    // Each VLC process must end once the program has exited.
    for (pid_t pid : vlc) EXPECT_TRUE(eventually([&] { return !process_is_running(pid); }, desktop_wait)) << "VLC " << pid << " still runs";
    std::string log = temp_folder::read(program.folder.path("Quillstream.log"));
    // With trayer owning the tray, the program must not report a missing notification area.
    EXPECT_EQ(log.find("Pas de zone de notification"), std::string::npos) << log;
}

// Xvfb alone has no owner of the tray selection, so the program must fall back to serving without
// an icon.
TEST(TrayProgram, OnADesktopWithoutATrayItServesWithoutAnIconAndSaysSo) {
    if (!xvfb_display::available()) GTEST_SKIP() << "no Xvfb";
    xvfb_display desktop;
    staged_program program;
    fake_http_server vlc;
    ASSERT_TRUE(program.start_with_fake_vlc(vlc.port(), {{"DISPLAY", desktop.name()}}));
    EXPECT_EQ(program.get("/skin/home.tpl").status, 200);
    EXPECT_TRUE(program.stop());
    EXPECT_TRUE(exited_with_0(program.exit_status())) << program.exit_status();
    std::string log = temp_folder::read(program.folder.path("Quillstream.log"));
    EXPECT_NE(log.find("Pas de zone de notification sur le bureau : le serveur tourne sans icône"), std::string::npos)
        << log;
}

TEST(TrayProgram, AnOpenFavouritesEditorHoldsNewConnectionsOnlyUntilItCloses) {
    if (!desktop_tools_installed()) GTEST_SKIP() << "no Xvfb or trayer";
    desktop_session desktop;
    staged_program program;
    fake_http_server vlc;
    ASSERT_TRUE(program.start_with_fake_vlc(vlc.port(), {{"DISPLAY", desktop.name()}}));
    ASSERT_TRUE(eventually([&] { return desktop.tray_icon() != 0; }, desktop_wait)) << "no icon in the tray";
    // An HTTP/1.1 request without "Connection: close" keeps the connection open, so the same
    // socket can send again later.
    const std::string keep_alive_request = "GET /skins/default/numkeys.inc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    raw_client earlier(program.port());
    earlier.send(keep_alive_request);
    // rfind with position 0 only matches at the start, so this checks that the response begins
    // with the status line.
    ASSERT_EQ(earlier.read_response().rfind("HTTP/1.1 200", 0), 0u);

    // "Editer les favoris...", the menu's second item.
    desktop.choose_in_tray_menu({XK_Down, XK_Down});
    Window editor = 0;
    ASSERT_TRUE(eventually([&] { return (editor = desktop.window_titled("Favoris")) != 0; }, desktop_wait)) << "no editor";

    earlier.send(keep_alive_request);
    EXPECT_EQ(earlier.read_response().rfind("HTTP/1.1 200", 0), 0u) << "an accepted connection was not served";
    raw_client later(program.port());
    later.send(keep_alive_request);
    // Reading one byte within 700 ms tells whether the new connection was served; any byte read is
    // kept in early so the response is checked whole later.
    std::string early = later.read_exactly(1, 700ms);
    EXPECT_EQ(early, "") << "a new connection was taken while the editor was open";

    // The pointer is put over the editor before Escape, which is expected to close it.
    desktop.move_to(editor);
    desktop.press(XK_Escape);
    EXPECT_TRUE(eventually([&] { return desktop.window_titled("Favoris") == 0; }, desktop_wait)) << "the editor did not close";
    // Joining early and the rest keeps the status line whole even if its first byte came during
    // the wait.
    EXPECT_EQ((early + later.read_response()).rfind("HTTP/1.1 200", 0), 0u)
        << "the new connection was not served once the editor closed";
    EXPECT_TRUE(program.stop());
    EXPECT_TRUE(exited_with_0(program.exit_status()));
}

}  // namespace
}  // namespace qs::test
