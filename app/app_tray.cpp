/*
 * Builds the tray icon and its context menu, and turns each chosen item into an integer command
 * passed to the callback given at construction. Every item carries its command as action data,
 * which lets find_menu_command look items up and lets a lambda per item forward the number. The
 * constructor makes the fixed items once. Each time the menu is about to open, PrepareTrayMenu
 * retires the previous Extensions and Skin submenus and inserts fresh ones built from the current
 * plug-ins, skins and settings. Create must be called for the icon to appear.
 */
#include "app_tray.h"

#include "exact_text.h"
#include "icons.h"
#include "menu_choices.h"
#include "menu_ids.h"
#include "util/settings.h"

namespace qs {

namespace {

// Names from plug-ins and folders are shown as they are: a '&' would
// otherwise mark the item's shortcut key.
QString literal_menu_text(const std::string& bytes) {
    QString text = shown_text(bytes);
    // For example, a folder named "A&B" becomes "A&&B", which the menu shows as "A&B".
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

}  // namespace

// Searches depth first in menu order and returns the first match, so an item in a submenu is found
// only if no earlier item carries the same command. Actions without data, such as separators, fail
// the validity check and are skipped.
QAction* find_menu_command(const QMenu& menu, int command) {
    for (QAction* action : menu.actions()) {
        if (action->data().isValid() && action->data().toInt() == command) return action;
        if (QMenu* submenu = action->menu())
            if (QAction* found = find_menu_command(*submenu, command)) return found;
    }
    return nullptr;
}

CAppTray::CAppTray(std::function<void(int command)> send)
    : send_(std::move(send)), popup_(QStringLiteral("Quillstream")) {
    build_menu();
}

CAppTray::~CAppTray() = default;

void CAppTray::build_menu() {
    using namespace tray_command;
    popup_.setDefaultAction(add_command(popup_, configuration, QStringLiteral("Configuration...")));
    add_command(popup_, edit_favorites, QStringLiteral("Editer les favoris..."));
    add_command(popup_, show_log, QStringLiteral("Afficher le log..."));
    QMenu* vlc = popup_.addMenu(QStringLiteral("VLC"));
    add_command(*vlc, vlc_reset_preferences, QStringLiteral("Réinitialiser les préférences"));
    add_command(*vlc, vlc_show_hide, QStringLiteral("Afficher/Cacher"));
    add_command(*vlc, vlc_close, QStringLiteral("Fermer"));
    popup_.addSeparator();
    QMenu* online = popup_.addMenu(QStringLiteral("En ligne"));
    add_command(*online, forums, QStringLiteral("Forums"));
    add_command(*online, download, QStringLiteral("Téléchargement"));
    add_command(popup_, about, QStringLiteral("A propos..."));
    add_command(popup_, quit, QStringLiteral("Fermer"));
    // Connecting here makes the Extensions and Skin submenus be rebuilt on every opening of the
    // menu.
    QObject::connect(&popup_, &QMenu::aboutToShow, &popup_, [this] { PrepareTrayMenu(); });
}

QAction* CAppTray::add_command(QMenu& menu, int command, const QString& text) {
    QAction* action = menu.addAction(text);
    action->setData(command);
    // The connection's context is popup_, so it ends when either the action or the menu is
    // destroyed. The command is captured by value, so each item keeps its own number.
    QObject::connect(action, &QAction::triggered, &popup_, [this, command] { send_(command); });
    return action;
}

bool CAppTray::Create() {
    // On this path icon_ stays null, which is what icon_shown reports.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    icon_ = std::make_unique<QSystemTrayIcon>(icons::program());
    icon_->setToolTip(QStringLiteral("Quillstream"));
    icon_->setContextMenu(&popup_);
    // A double click does what the menu's default item does.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, &popup_, [this](QSystemTrayIcon::ActivationReason why) {
        // Other activation reasons are ignored here.
        if (why == QSystemTrayIcon::DoubleClick) send_(tray_command::configuration);
    });
    icon_->show();
    return true;
}

void CAppTray::PrepareTrayMenu() {
    // Retiring first clears both pointers, so a builder that returns null leaves no stale pointer
    // behind.
    retire(extensions_menu_);
    retire(skin_menu_);
    extensions_menu_ = build_extensions_menu();
    skin_menu_ = build_skin_menu();

    // Both go right after "Afficher le log...", Extensions first.
    QAction* before = nullptr;
    const QList<QAction*> items = popup_.actions();
    // The loop does not stop at a match, so the item after the last "Afficher le log..." entry
    // wins. When that entry is last or absent, before stays null and insertMenu appends at the
    // end.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i]->data().isValid() && items[i]->data().toInt() == tray_command::show_log)
            before = i + 1 < items.size() ? items[i + 1] : nullptr;
    // Both are inserted before the same item, so Extensions ends up ahead of Skin. A null Skin
    // menu is skipped.
    for (QMenu* submenu : {extensions_menu_, skin_menu_})
        if (submenu) popup_.insertMenu(before, submenu);
}

QMenu* CAppTray::build_extensions_menu() {
    auto* menu = new QMenu(QStringLiteral("Extensions"), &popup_);
    add_command(*menu, tray_command::unload_plugins, QStringLiteral("Décharger les extensions"));
    add_command(*menu, tray_command::reload_plugins, QStringLiteral("Recharger les extensions"));
    // Commands follow the order configurable_plugins gives: the first plug-in gets
    // first_plugin_item, the second first_plugin_item + 1, and any past last_plugin_item get no
    // item.
    auto plugins = configurable_plugins();
    if (!plugins.empty()) menu->addSeparator();
    int command = tray_command::first_plugin_item;
    for (const auto& [key, plugin] : plugins) {
        if (command > tray_command::last_plugin_item) break;
        add_command(*menu, command++, literal_menu_text(plugin_menu_title(plugin)));
    }
    return menu;
}

QMenu* CAppTray::build_skin_menu() {
    std::vector<std::string> skins = skin_choices();
    // With no skin choices there is no Skin submenu, and PrepareTrayMenu inserts nothing for it.
    if (skins.empty()) return nullptr;
    // "default" is the skin assumed when the settings name none.
    std::string current = read_setting(settings_file, "Appearance", "Skin", "default");
    auto* menu = new QMenu(QStringLiteral("Skin"), &popup_);
    int command = tray_command::first_skin_item;
    for (const std::string& skin : skins) {
        if (command > tray_command::last_skin_item) break;
        QAction* item = add_command(*menu, command++, literal_menu_text(skin));
        item->setCheckable(true);
        // The check mark follows an exact byte comparison with the stored skin name.
        item->setChecked(skin == current);
    }
    return menu;
}

void CAppTray::retire(QMenu*& submenu) {
    if (!submenu) return;
    // The submenu is parented to popup_ and would otherwise stay alive. Removing its action first
    // takes it off the visible menu at once.
    popup_.removeAction(submenu->menuAction());
    // One of its items may be the one being handled right now.
    submenu->deleteLater();
    // Nulling the pointer makes a second call for the same slot do nothing.
    submenu = nullptr;
}

}  // namespace qs
