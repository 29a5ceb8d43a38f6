// show_config of the real weather library: the information box on the PC's
// desktop, and nothing at all where the program has no Qt application.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

namespace {

using show_config_fn = void();

show_config_fn* weather_show_config(void*& library) {
    library = dlopen(QS_WEATHER_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    return library ? reinterpret_cast<show_config_fn*>(dlsym(library, "show_config")) : nullptr;
}

TEST(WeatherShowConfig, ShowsTheInformationBoxOnlyWithAQtApplication) {
    void* library = nullptr;
    show_config_fn* show_config = weather_show_config(library);
    ASSERT_NE(show_config, nullptr);
    // No display, no application: returns at once, shows nothing.
    show_config();

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "weather_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QString title, text;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    show_config();
    EXPECT_EQ(title.toStdString(), "Quillstream");
    EXPECT_NE(text.toStdString().find("Plugin Météo"), std::string::npos) << text.toStdString();
    dlclose(library);
}

}  // namespace
