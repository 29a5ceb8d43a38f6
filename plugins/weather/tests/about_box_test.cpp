// show_config of the real weather library: the information box on the PC's
// desktop, and nothing at all where the program has no Qt application.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

#include "plugin_api.h"
#include "support/loaded_library.h"

namespace {

TEST(WeatherShowConfig, ShowsTheInformationBoxOnlyWithAQtApplication) {
    qs::test::loaded_library library(QS_WEATHER_PLUGIN);
    auto show_config = library.function<qs::plugin_api::show_config_fn>("show_config");
    ASSERT_NE(show_config, nullptr) << library.error();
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
    EXPECT_EQ(text.toStdString(), "Plugin Météo, par l'équipe de Quillstream");
}

}  // namespace
