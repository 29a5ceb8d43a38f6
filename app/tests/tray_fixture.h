#pragma once
// Helpers of the tray's dialog tests: a temporary program folder with the
// tray's test plug-ins, answers to modal dialogs, and event pumping.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "pages/plugin_host.h"
#include "program/builtin_pages.h"
#include "support/current_folder.h"
#include "support/temp_folder.h"

namespace qs::test {

// The current folder is a fresh program folder for the test; the plug-ins
// loaded from it are unloaded at the end.
class tray_folder : public ::testing::Test {
protected:
    void TearDown() override { unload_plugins(); }

    // Copies the test plug-in <name>.so to plugins/<name>/<name>.so.
    void add_plugin(const std::string& name) {
        dir.make_dir("plugins/" + name);
        std::filesystem::copy_file(std::string(QS_TRAY_TEST_PLUGINS) + "/" + name + ".so",
                                   dir.path("plugins/" + name + "/" + name + ".so"));
    }
    void load_every_test_plugin() {
        for (const char* name : {"bare", "described", "nocfg", "titled", "unlisted"}) add_plugin(name);
        load_plugins(builtin_pages());
    }

    temp_folder dir;

private:
    scoped_current_folder inside_{dir.path()};
};

// Lets Qt handle its events until the condition holds or the time is up (a
// limit that only bounds a failure).
inline bool pump_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs `answer` on the next modal dialog of that type once it shows; the
// answer should close it. A dialog of another kind, or none within 30 s,
// fails the test (and is closed so the test goes on).
template <class Dialog>
void answer_next_dialog(std::function<void(Dialog&)> answer) {
    auto* poll = new QTimer;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QObject::connect(poll, &QTimer::timeout, [poll, answer, until] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<Dialog*>(modal)) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        } else if (std::chrono::steady_clock::now() > until) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "the expected dialog did not open";
            if (modal) modal->close();
        }
    });
    poll->start(10);
}

// Presses OK on a dialog that is to answer with a message box: the box is
// closed and its text returned.
inline std::string message_at_ok(QDialog& dialog) {
    std::string message;
    answer_next_dialog<QMessageBox>([&message](QMessageBox& box) {
        message = box.text().toStdString();
        box.accept();
    });
    dialog.accept();
    return message;
}

}  // namespace qs::test
