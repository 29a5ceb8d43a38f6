// The plug-in's tray menu item, through the library's own export, on Qt's
// offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "plugin_api.h"
#include "support/loaded_library.h"

namespace {

using qs::test::loaded_library;

const std::string plugin_path = std::string(QS_STAGE_DIR) + "/plugins/power/qs_power.so";

TEST(PowerAboutBox, WithoutQtApplicationShowsNothing) {
    loaded_library library(plugin_path);
    auto show_config = library.function<qs::plugin_api::show_config_fn>("show_config");
    ASSERT_NE(show_config, nullptr) << library.error();
    show_config();  // returns at once: no application, no box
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
