// The plug-in page picker: each page of each listed plug-in, with its link.
#include <QListWidget>
#include <QTest>

#include "plugins_dlg.h"
#include "tray_fixture.h"

namespace qs::test {
namespace {

using PluginPicker = tray_folder;

// What OK gives for each line, in the list's order.
std::vector<std::string> choices(CPluginsDlg& picker) {
    std::vector<std::string> lines;
    for (int row = 0; row < picker.list()->count(); ++row) {
        picker.list()->setCurrentRow(row);
        picker.accept();
        lines.push_back(picker.name() + " -> " + picker.link());
    }
    return lines;
}

TEST_F(PluginPicker, ListsEveryPageOfTheListedPluginsWithItsLink) {
    load_every_test_plugin();
    CPluginsDlg picker;
    EXPECT_EQ(picker.windowTitle().toStdString(), "Liste des plugins");
    EXPECT_EQ(picker.list()->currentRow(), 0);
    // Key order; a plug-in without pages of its own offers its folder name
    // and its key; the unlisted plug-in is left out.
    EXPECT_EQ(choices(picker), (std::vector<std::string>{"bare -> /bare", "Favoris -> /favedit",
                                                         "Signets -> /bookmark?action=list", "Météo -> /meteo",
                                                         "Sans réglages -> /nocfg", "Météo du jour -> /titled"}));
}

TEST_F(PluginPicker, DoubleClickChoosesTheLineLikeOk) {
    load_every_test_plugin();
    CPluginsDlg picker;
    picker.show();
    QListWidgetItem* signets = picker.list()->item(2);
    QRect line = picker.list()->visualItemRect(signets);
    QTest::mouseClick(picker.list()->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(picker.list()->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.name(), "Signets");
    EXPECT_EQ(picker.link(), "/bookmark?action=list");
}

TEST_F(PluginPicker, WithNothingToListOkActsAsCancel) {
    add_plugin("unlisted");
    load_plugins(builtin_pages());
    CPluginsDlg picker;
    EXPECT_EQ(picker.list()->count(), 0);
    picker.show();
    picker.accept();
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_EQ(picker.name(), "");
}

}  // namespace
}  // namespace qs::test
