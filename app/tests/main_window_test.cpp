// The commands of the hidden main window: the dialogs it keeps, quitting,
// and what it asks of VLC.
#include <QLabel>
#include <filesystem>

#include "favorites_dlg.h"
#include "main_window.h"
#include "menu_ids.h"
#include "playback/vlc_fixture.h"
#include "program/http_server.h"
#include "server/server_state.h"
#include "tray_app.h"
#include "tray_fixture.h"
#include "util/text.h"
#include "version_dlg.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;

// The base fixture's members are built first, so the window is created with the temporary folder
// already current.
class MainWindow : public tray_folder {
protected:
    CMainWnd window;
};

TEST_F(MainWindow, AboutBoxShowsTheVersionAndStaysOneInstance) {
    window.OnCommand(tray_command::about);
    CVersionDlg* about = window.about_dialog();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle().toStdString(), "À propos de Quillstream");
    EXPECT_EQ(about->version_label()->text().toStdString(), "Quillstream Version " + get_program_version());
    about->accept();
    EXPECT_FALSE(about->isVisible());
    window.OnCommand(tray_command::about);
    // A second About command shows the same kept dialog again rather than making a new one.
    EXPECT_EQ(window.about_dialog(), about);
    EXPECT_TRUE(about->isVisible());
}

TEST_F(MainWindow, EditFavoritesRunsTheEditorUntilItCloses) {
    bool shown = false;
    // The answer is set up before the command because the editor runs modally: OnCommand returns
    // only once it closes, so visibility is read while it is open.
    answer_next_dialog<CFavoritesDlg>([&](CFavoritesDlg& editor) {
        shown = editor.isVisible();
        editor.reject();
    });
    window.OnCommand(tray_command::edit_favorites);
    EXPECT_TRUE(shown);
}

TEST_F(MainWindow, SettingsPageIsAskedOfLocalhostOnTheServersPort) {
    set_server_port(18080);
    EXPECT_EQ(settings_page_address(), "http://localhost:18080/config");
}

// "Fermer" ends the program through its own quit flag: the next turn of the
// accept loop stops the server as /quit does.
TEST(TrayApp, KeepRunningHandlesWindowEventsAndFermerEndsIt) {
    // The application needs a writable argc and a null-terminated argv that outlive it.
    int argc = 1;
    char name[] = "Quillstream";
    char* argv[] = {name, nullptr};
    CTrayApp app(argc, argv);
    ASSERT_TRUE(app.start_gui());
    bool handled = false;
    // A zero-delay timer only fires when events are processed, so "handled" proves keep_running
    // ran the event loop.
    QTimer::singleShot(0, [&] { handled = true; });
    EXPECT_TRUE(app.keep_running());
    EXPECT_TRUE(handled);

    // The quit item is triggered from inside the loop, as a click on the menu would do.
    QTimer::singleShot(0, [&] { find_menu_command(app.main_window()->tray().tray_menu(), tray_command::quit)->trigger(); });
    EXPECT_FALSE(app.keep_running());
    EXPECT_TRUE(quit_requested());
}

class MainWindowVlc : public vlc_fixture {
protected:
    void SetUp() override {
        vlc_fixture::SetUp();
        // The fake VLC answers every control request with 200, so each command sees success.
        vlc.on("/control.html", fake_response(200, "ok"));
        // XDG_CONFIG_HOME points into the test folder, so VLC's preferences are looked for under
        // config/vlc there.
        setenv("XDG_CONFIG_HOME", folder.path("config").c_str(), 1);
        set("VLC", "Path", fake_vlc_program());
    }
    void TearDown() override {
        // The variable is cleared before the base teardown so later tests see the environment as
        // before.
        unsetenv("XDG_CONFIG_HOME");
        vlc_fixture::TearDown();
    }
    CMainWnd window;
};

TEST_F(MainWindowVlc, CloseAsksVlcToShutDown) {
    window.OnCommand(tray_command::vlc_close);
    EXPECT_EQ(targets(), std::vector<std::string>{"/control.html?control=shutdown"});
}

TEST_F(MainWindowVlc, ResetPreferencesClosesVlcDeletesItsPreferencesAndStartsItAgain) {
    std::string preferences = folder.write("config/vlc/vlcrc", "# VLC's preferences\n");
    std::string other = folder.write("config/vlc/vlc-qt-interface.conf", "[MainWindow]\n");
    window.OnCommand(tray_command::vlc_reset_preferences);
    EXPECT_EQ(targets().front(), "/control.html?control=shutdown");
    EXPECT_FALSE(std::filesystem::exists(preferences));
    // Only vlcrc is deleted; VLC's other configuration files stay.
    EXPECT_TRUE(std::filesystem::exists(other));
    // The fake program writes args.txt when it runs, so a non-empty file shows VLC was started
    // again.
    EXPECT_FALSE(wait_for_file("args.txt").empty()) << "VLC was not started again";
}

}  // namespace
}  // namespace qs::test
