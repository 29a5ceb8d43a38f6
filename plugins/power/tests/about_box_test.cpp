// The plug-in's tray menu item, through the library's own export, on Qt's
// offscreen platform.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "plugin_api.h"

namespace {

const std::string plugin_path = std::string(QS_STAGE_DIR) + "/plugins/power/qs_power.so";

qs::plugin_api::show_config_fn* load_show_config() {
    void* library = dlopen(plugin_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    return reinterpret_cast<qs::plugin_api::show_config_fn*>(dlsym(library, "show_config"));
}

TEST(PowerAboutBox, WithoutQtApplicationShowsNothing) {
    auto show_config = load_show_config();
    ASSERT_NE(show_config, nullptr) << dlerror();
    show_config();  // returns at once: no application, no box
}

TEST(PowerAboutBox, NamesThePluginAndItsAuthor) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "power_about_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    auto show_config = load_show_config();
    ASSERT_NE(show_config, nullptr) << dlerror();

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
