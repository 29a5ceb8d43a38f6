// The "Lecture DVD" dialog offscreen, against a real settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "plugin_api.h"
#include "setup_dialog.h"
#include "support/current_folder.h"
#include "support/loaded_library.h"
#include "support/temp_folder.h"
#include "util/settings.h"

namespace qs::videodisc {
namespace {

// Members are built in declaration order, so dir exists before inside is given dir.path(), and
// inside is destroyed before dir; each test thus gets its own empty folder for settings_file.
class SetupDialog : public ::testing::Test {
protected:
    // Qt reads QT_QPA_PLATFORM when the application is built, so it is set first; argc and argv
    // are static because QApplication keeps references to them for its whole life, and one
    // application serves the whole suite since a process may hold only one.
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "videodisc_dialog_tests";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }

    // The "(none)" fallback lets a test tell a key that was never written from any value the
    // dialog writes.
    static std::string dvd_setting(const char* key) { return read_setting(settings_file, "DVD", key, "(none)"); }

    static QApplication* application;
    test::temp_folder dir;
    test::scoped_current_folder inside{dir.path()};
};

QApplication* SetupDialog::application = nullptr;

std::vector<std::string> entries(const QComboBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.itemText(i).toStdString());
    return out;
}

// findText matches exactly and case-sensitively by default, giving -1 when no entry has the text.
int index_of(const QComboBox& list, const char* text) { return list.findText(QString::fromUtf8(text)); }

TEST_F(SetupDialog, OpensWithTheDefaultsWhenNothingIsSet) {
    CSetupDlg dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Lecture DVD");
    EXPECT_EQ(dialog.language_list()->currentText().toStdString(), "Français");
    EXPECT_EQ(dialog.subtitle_list()->currentText().toStdString(), "Aucun");
    EXPECT_EQ(dialog.vts_field()->text().toStdString(), "1");
    EXPECT_EQ(dialog.language_list()->count(), 164);
    EXPECT_EQ(index_of(*dialog.language_list(), "Aucun"), -1) << "no language is no audio language";
    EXPECT_EQ(dialog.subtitle_list()->count(), 165);
}

// Sorted as a French reader expects: case and accents do not come first.
TEST_F(SetupDialog, ListsAreInAlphabeticalOrder) {
    CSetupDlg dialog;
    const QComboBox& subtitles = *dialog.subtitle_list();
    EXPECT_EQ(entries(subtitles).front(), "Abkhazian");
    EXPECT_EQ(entries(subtitles).back(), "Zulu");
    std::vector<const char*> in_order = {"Assamese", "Aucun", "Avestan", "Gallegan", "Géorgien", "Grec moderne",
                                         "Tatar", "Tchèque", "Telugu", "Vietnamien", "Volapük"};
    // Each name must sit below the one before it; "Gallegan" before "Géorgien" shows the accent is
    // not ranked ahead of plain letters.
    for (size_t i = 1; i < in_order.size(); ++i)
        EXPECT_LT(index_of(subtitles, in_order[i - 1]), index_of(subtitles, in_order[i])) << in_order[i];
    // "Hébreu" and "Herero" must be neighbours: with the accent read as "e", "b" comes before "r".
    EXPECT_EQ(index_of(*dialog.language_list(), "Hébreu") + 1, index_of(*dialog.language_list(), "Herero"));
}

// The first entry that begins with the text, in any case, looking from the
// second entry on and at the first one last.
TEST_F(SetupDialog, SelectByTextTakesThePrefixInAnyCase) {
    CSetupDlg dialog;
    QComboBox& list = *dialog.language_list();
    struct { const char* text; const char* selected; } cases[] = {
        {"Anglais", "Anglais"}, {"angl", "Anglais"},  {"ANGLAIS", "Anglais"}, {"fran", "Français"},
        {"A", "Afar"},          {"Abk", "Abkhazian"}, {"", "Afar"},           {"Klingon", ""},
    };
    for (const auto& c : cases) {
        // Starting each case from entry 3 shows a failed search clears the selection: "Klingon"
        // leaves index -1 and empty text. "A" matches "Abkhazian" (0) and "Afar" (1), and the
        // search from entry 1 gives "Afar".
        list.setCurrentIndex(3);
        select_by_text(list, QString::fromUtf8(c.text));
        EXPECT_EQ(list.currentText().toStdString(), c.selected) << c.text;
    }
}

TEST_F(SetupDialog, OkWritesTheThreeShownValues) {
    // The settings are written before the dialog is built because the dialog reads them when it
    // opens; the stored prefix "angl" must come back as the full "Anglais".
    write_setting(settings_file, "DVD", "Language", "angl");
    write_setting(settings_file, "DVD", "Subtitles", "Allemand");
    write_setting(settings_file, "DVD", "VTS", "2");
    CSetupDlg dialog;
    EXPECT_EQ(dialog.language_list()->currentText().toStdString(), "Anglais");
    dialog.vts_field()->setText("x3");  // taken as typed
    dialog.accept();
    EXPECT_EQ(dvd_setting("Language"), "Anglais");
    EXPECT_EQ(dvd_setting("Subtitles"), "Allemand");
    EXPECT_EQ(dvd_setting("VTS"), "x3");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SetupDialog, CancelWritesNothing) {
    write_setting(settings_file, "DVD", "Language", "Italien");
    // The whole file is kept so that any write, even of an unchanged value, shows up in the
    // comparison.
    const std::string before = test::temp_folder::read(dir.path(settings_file));
    CSetupDlg dialog;
    dialog.language_list()->setCurrentIndex(0);
    dialog.vts_field()->setText("5");
    dialog.reject();
    EXPECT_EQ(test::temp_folder::read(dir.path(settings_file)), before);
}

// A stored name no entry begins with leaves the list without a selection;
// OK then keeps that setting as it was.
TEST_F(SetupDialog, OkKeepsASettingThatMatchedNoEntry) {
    write_setting(settings_file, "DVD", "Language", "Klingon");
    CSetupDlg dialog;
    EXPECT_EQ(dialog.language_list()->currentIndex(), -1);
    dialog.accept();
    EXPECT_EQ(dvd_setting("Language"), "Klingon");
    // The keys left unset are written by OK with the values the dialog showed by default.
    EXPECT_EQ(dvd_setting("Subtitles"), "Aucun");
    EXPECT_EQ(dvd_setting("VTS"), "1");
}

// Every label and button shows its whole text ("Sous-titres" was cut), and
// the lists show a name of the table whole.
TEST_F(SetupDialog, EveryLabelFitsItsText) {
    CSetupDlg dialog;
    // The widgets get their final sizes only once shown and once the layout events have run.
    dialog.show();
    QApplication::processEvents();
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_GE(label->height(), label->sizeHint().height());
    }
    // Guards the loop above: with no labels found it would check nothing.
    EXPECT_EQ(dialog.findChildren<QLabel*>().size(), 3);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    const QComboBox& languages = *dialog.language_list();
    EXPECT_GE(languages.width(), languages.fontMetrics().horizontalAdvance(QString::fromUtf8("Grec moderne")));
}

// The tray menu's item, through the plug-in library as the host loads it:
// the dialog runs modally until OK.
TEST_F(SetupDialog, ShowConfigRunsTheDialogUntilOk) {
    test::loaded_library library(QS_VIDEODISC_PLUGIN);
    ASSERT_TRUE(library.loaded()) << library.error();
    auto show_config = library.function<plugin_api::show_config_fn>("show_config");
    ASSERT_NE(show_config, nullptr);
    std::string title;
    // show_config blocks in the dialog's modal loop, so OK can only be pressed from a timer the
    // loop runs; until the dialog is up there is no active modal widget and the tick just waits
    // for the next one.
    QTimer press_ok;
    QObject::connect(&press_ok, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        title = dialog->windowTitle().toStdString();
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "OK") button->click();
    });
    press_ok.start(10);
    show_config();
    press_ok.stop();
    EXPECT_EQ(title, "Lecture DVD");
    // Pressing OK without changes stores the defaults the dialog opened with.
    EXPECT_EQ(dvd_setting("Language"), "Français");
    EXPECT_EQ(dvd_setting("VTS"), "1");
}

}  // namespace
}  // namespace qs::videodisc
