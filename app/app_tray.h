#pragma once
// The tray icon and its menu. The menu's Extensions and Skin submenus are
// built anew each time the menu opens, from the plug-ins loaded and the skin
// folders present at that moment.
#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

namespace qs {

// The item of a menu or of its submenus that sends this command; null when none does.
QAction* find_menu_command(const QMenu& menu, int command);

class CAppTray {
public:
    // Builds the menu; its items hand their command (menu_ids.h) to `send`.
    explicit CAppTray(std::function<void(int command)> send);
    ~CAppTray();
    CAppTray(const CAppTray&) = delete;
    CAppTray& operator=(const CAppTray&) = delete;

    // Shows the icon. False, and no icon, when the desktop has no tray to hold it.
    bool Create();
    bool icon_shown() const { return icon_ != nullptr; }

    // The menu, "Quillstream", whose default item is "Configuration...".
    QMenu& tray_menu() { return popup_; }

    // Puts fresh Extensions and Skin submenus right after "Afficher le log...".
    void PrepareTrayMenu();

    QMenu* extensions_menu() const { return extensions_menu_; }
    QMenu* skin_menu() const { return skin_menu_; }

private:
    void build_menu();
    QAction* add_command(QMenu& menu, int command, const QString& text);
    QMenu* build_extensions_menu();
    QMenu* build_skin_menu();
    // Takes the submenu out of the menu; it is deleted once nothing uses it.
    void retire(QMenu*& submenu);

    std::function<void(int command)> send_;
    QMenu popup_;
    QMenu* extensions_menu_ = nullptr;
    QMenu* skin_menu_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace qs
