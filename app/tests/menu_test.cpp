// The tray menu: its items and ids, and the Extensions and Skin submenus
// built at each opening from the plug-ins and skin folders of the moment.
#include <QMenu>
#include <fstream>
#include <string>
#include <vector>

#include "main_window.h"
#include "menu_ids.h"
#include "tray_fixture.h"
#include "util/settings.h"

namespace qs::test {
namespace {

// One line per item: "<text> <id>", "-" for a separator, "<title> >" for a submenu.
std::vector<std::string> items_of(const QMenu& menu) {
    std::vector<std::string> lines;
    for (QAction* action : menu.actions()) {
        std::string text = action->text().toStdString();
        if (action->isSeparator())
            lines.push_back("-");
        else if (action->menu())
            lines.push_back(text + " >");
        else
            lines.push_back(text + " " + std::to_string(action->data().toInt()) + (action->isChecked() ? " checked" : ""));
    }
    return lines;
}

class TrayMenu : public tray_folder {
protected:
    QMenu& menu() { return window.tray().tray_menu(); }
    // Opens the menu as a click on the icon does, and closes it again.
    void open_menu() {
        menu().popup(QPoint(0, 0));
        menu().hide();
    }
    void choose(int command) {
        QAction* item = find_menu_command(menu(), command);
        ASSERT_NE(item, nullptr) << command;
        item->trigger();
    }
    std::vector<std::string> events() {
        std::ifstream in(dir.path("events.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    CMainWnd window;
};

TEST_F(TrayMenu, HasEveryItemWithItsIdAndConfigurationAsDefault) {
    using V = std::vector<std::string>;
    EXPECT_EQ(menu().title().toStdString(), "Quillstream");
    EXPECT_EQ(items_of(menu()), (V{"Configuration... 32782", "Editer les favoris... 32786", "Afficher le log... 32775",
                                   "VLC >", "-", "En ligne >", "A propos... 32773", "Fermer 32774"}));
    QMenu* vlc = menu().actions()[3]->menu();
    EXPECT_EQ(items_of(*vlc), (V{"Réinitialiser les préférences 32779", "Afficher/Cacher 32778", "Fermer 32777"}));
    QMenu* online = menu().actions()[5]->menu();
    EXPECT_EQ(items_of(*online), (V{"Forums 32783", "Téléchargement 32784"}));
    EXPECT_EQ(menu().defaultAction(), find_menu_command(menu(), tray_command::configuration));
}

TEST_F(TrayMenu, OpeningInsertsExtensionsAndSkinAfterTheLogItem) {
    dir.make_dir("skins/default");
    open_menu();
    std::vector<std::string> lines = items_of(menu());
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[2], "Afficher le log... 32775");
    EXPECT_EQ(lines[3], "Extensions >");
    EXPECT_EQ(lines[4], "Skin >");
    EXPECT_EQ(lines[5], "VLC >");
    // A second opening replaces both instead of adding more.
    open_menu();
    EXPECT_EQ(items_of(menu()), lines);
}

TEST_F(TrayMenu, SkinMenuChecksTheCurrentSkinAndChoosingOneWritesIt) {
    dir.make_dir("skins/blue");
    dir.make_dir("skins/default");
    dir.make_dir("skins/Zed & co");
    dir.make_dir("skins/.hidden");
    dir.write("skins/notes.txt", "not a skin");
    write_setting(settings_file, "Appearance", "Skin", "blue");
    open_menu();
    ASSERT_NE(window.tray().skin_menu(), nullptr);
    // The '&' of a folder name shows as itself, never as a shortcut mark.
    EXPECT_EQ(items_of(*window.tray().skin_menu()),
              (std::vector<std::string>{"blue 11000 checked", "default 11001", "Zed && co 11002"}));

    choose(11001);
    EXPECT_EQ(read_setting(settings_file, "Appearance", "Skin", ""), "default");
    choose(11002);
    EXPECT_EQ(read_setting(settings_file, "Appearance", "Skin", ""), "Zed & co");
    // A number beyond the folders changes nothing.
    window.OnCommand(11003);
    EXPECT_EQ(read_setting(settings_file, "Appearance", "Skin", ""), "Zed & co");
}

TEST_F(TrayMenu, WithoutSkinFoldersThereIsNoSkinMenu) {
    open_menu();
    EXPECT_EQ(window.tray().skin_menu(), nullptr);
    EXPECT_EQ(items_of(menu())[3], "Extensions >");
    EXPECT_EQ(items_of(menu())[4], "VLC >");
}

TEST_F(TrayMenu, ExtensionsListPluginsWithASettingsDialogAndOpenTheirs) {
    setenv("QS_TEST_EVENTS", dir.path("events.txt").c_str(), 1);
    load_every_test_plugin();
    open_menu();
    ASSERT_NE(window.tray().extensions_menu(), nullptr);
    // Key order; the menu title when not empty, else the first description,
    // else the folder name; no item for a plug-in without a dialog.
    EXPECT_EQ(items_of(*window.tray().extensions_menu()),
              (std::vector<std::string>{"Décharger les extensions 32788", "Recharger les extensions 32787", "-",
                                        "bare 10000", "Réglages && co 10001", "Météo du jour 10002"}));
    choose(10001);
    choose(10002);
    // The plug-ins' own dialogs find the program's Qt application.
    EXPECT_EQ(events(), (std::vector<std::string>{"described show_config app=1", "titled show_config app=1"}));
    window.OnCommand(10003);
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(TrayMenu, ExtensionsWithoutSettingsDialogsHoldOnlyTheirTwoCommands) {
    add_plugin("nocfg");
    load_plugins(builtin_pages());
    open_menu();
    EXPECT_EQ(items_of(*window.tray().extensions_menu()),
              (std::vector<std::string>{"Décharger les extensions 32788", "Recharger les extensions 32787"}));
}

TEST_F(TrayMenu, UnloadAndReloadShowInTheNextOpening) {
    add_plugin("bare");
    load_plugins(builtin_pages());
    open_menu();
    EXPECT_EQ(window.tray().extensions_menu()->actions().size(), 4);

    choose(tray_command::unload_plugins);
    EXPECT_TRUE(the_plugin_host.snapshot().empty());
    open_menu();
    EXPECT_EQ(window.tray().extensions_menu()->actions().size(), 2);

    choose(tray_command::reload_plugins);
    open_menu();
    EXPECT_EQ(items_of(*window.tray().extensions_menu()).back(), "bare 10000");
}

}  // namespace
}  // namespace qs::test
