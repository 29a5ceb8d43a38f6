// The log viewer follows Quillstream.log once a second while it shows.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <fstream>

#include "log_dlg.h"
#include "main_window.h"
#include "menu_ids.h"
#include "tray_fixture.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;

// Each test runs in a fresh temporary folder made current by tray_folder, so the viewer reads the
// log written there.
class LogViewer : public tray_folder {
protected:
    void append(const std::string& text) {
        // Binary append keeps the "\r\n" endings exactly as written, and the assertions expect the
        // viewer to show them as "\n".
        std::ofstream log(dir.path("Quillstream.log"), std::ios::app | std::ios::binary);
        log << text;
    }
    static std::string shown(const CLogDlg& viewer) { return viewer.text()->toPlainText().toStdString(); }
    // The view is at its last line when the scroll bar's value equals its maximum; with nothing to
    // scroll both are equal.
    static bool at_last_line(const CLogDlg& viewer) {
        QScrollBar* bar = viewer.text()->verticalScrollBar();
        return bar->value() == bar->maximum();
    }
};

TEST_F(LogViewer, ShowsAnAppendedLineOnItsTimerAndStaysAtTheLastLine) {
    // Two hundred lines make the text taller than the view, so the scroll bar has a range and the
    // last-line check means something.
    for (int i = 0; i < 200; ++i) append("12/12 10:00:00: ligne " + std::to_string(i) + "\r\n");
    CLogDlg viewer;
    EXPECT_EQ(viewer.windowTitle().toStdString(), "Quillstream Log");
    viewer.show();
    // The first 24 characters are "12/12 10:00:00: ligne 0" plus the newline that replaced "\r\n".
    EXPECT_EQ(shown(viewer).substr(0, 24), "12/12 10:00:00: ligne 0\n");
    ASSERT_TRUE(pump_until([&] { return at_last_line(viewer); }));

    // The quotes, angle bracket, ampersand and percent sign must show as written, not be read as
    // markup.
    append("12/12 10:00:01: Erreur: <\"nouvelle\"> & 100%\r\n");
    EXPECT_TRUE(pump_until([&] { return shown(viewer).find("Erreur: <\"nouvelle\"> & 100%\n") != std::string::npos; }));
    EXPECT_TRUE(pump_until([&] { return at_last_line(viewer); }));
    // A line still being written shows once it is whole.
    append("12/12 10:00:02: moit");
    viewer.OnTimer();  // the refresh its timer makes
    EXPECT_EQ(shown(viewer).find("moit"), std::string::npos);
    append("ié\r\n");
    EXPECT_TRUE(pump_until([&] { return shown(viewer).find("moitié\n") != std::string::npos; }));
}

TEST_F(LogViewer, AShrunkenLogIsReadAgainOnlyWhenTheViewerIsShownAgain) {
    append("12/12 10:00:00: ancienne ligne assez longue\r\n");
    CMainWnd window;
    window.OnCommand(tray_command::show_log);
    CLogDlg* viewer = window.log_dialog();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isVisible());
    const std::string before = shown(*viewer);

    // The new content is shorter than what was already read, so the timer's refresh finds no new
    // data and keeps the old text.
    dir.write("Quillstream.log", "12/12 11:00:00: neuf\r\n");
    viewer->OnTimer();  // the refresh its timer makes
    EXPECT_EQ(shown(*viewer), before);

    window.OnCommand(tray_command::show_log);
    EXPECT_EQ(window.log_dialog(), viewer);
    EXPECT_EQ(shown(*viewer), "12/12 11:00:00: neuf\n");
}

TEST_F(LogViewer, AHiddenViewerReadsNothingAndAMissingLogKeepsTheText) {
    append("12/12 10:00:00: un\r\n");
    CLogDlg viewer;
    append("12/12 10:00:01: deux\r\n");
    // The viewer was never shown, so its timer refresh reads nothing and only the line present at
    // construction shows.
    viewer.OnTimer();
    EXPECT_EQ(shown(viewer), "12/12 10:00:00: un\n");

    std::filesystem::remove(dir.path("Quillstream.log"));
    // A log that no longer exists leaves the text already shown in place.
    viewer.LoadLog();
    EXPECT_EQ(shown(viewer), "12/12 10:00:00: un\n");
}

}  // namespace
}  // namespace qs::test
