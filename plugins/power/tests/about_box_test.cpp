// The plug-in's tray menu item, through the library's own export, on Qt's
// offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <optional>
#include <string>

#include "plugin_api.h"
#include "support/loaded_library.h"

namespace {

using qs::test::loaded_library;

const std::string plugin_path = std::string(QS_STAGE_DIR) + "/plugins/power/qs_power.so";

// Calls the menu item, with a QCoreApplication or none, and ends the
// process: 0 once the item returned, 3 without the export.
[[noreturn]] void show_without_widgets(bool core_application) {
    int argc = 1;
    char name[] = "power_about_tests";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> application;
    if (core_application) application.emplace(argc, argv);
    loaded_library library(plugin_path);
    auto show_config = library.function<qs::plugin_api::show_config_fn>("show_config");
    if (!show_config) std::_Exit(3);
    show_config();
    std::_Exit(0);
}

// Without the tray program's application (no display), or with one that
// has no widgets, a box would end the process (Qt aborts): the item returns
// at once.
TEST(PowerAboutBox, WithoutQtWidgetsApplicationShowsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool core_application : {false, true}) {
        SCOPED_TRACE(core_application ? "QCoreApplication" : "no application");
        EXPECT_EXIT(show_without_widgets(core_application), ::testing::ExitedWithCode(0), "");
    }
}

TEST(PowerAboutBox, NamesThePluginAndItsAuthor) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "power_about_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    loaded_library library(plugin_path);
    auto show_config = library.function<qs::plugin_api::show_config_fn>("show_config");
    ASSERT_NE(show_config, nullptr) << library.error();

    QString title, text;
    bool information = false;
    // The box is modal: read and close it from its own event loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        title = box->windowTitle();
        text = box->text();
        information = box->icon() == QMessageBox::Information;
        box->accept();
    });
    closer.start(10);
    show_config();
    EXPECT_EQ(title.toStdString(), "Quillstream");
    EXPECT_EQ(text.toStdString(), "Plugin Shutdown, par l'équipe de Quillstream");
    EXPECT_TRUE(information);
}

}  // namespace
