#pragma once
// The hidden main window: it owns the tray icon and the two dialogs that stay
// open beside the server (log viewer and about box), and carries out the
// commands of the tray menu.
#include <QWidget>
#include <memory>

#include "app_tray.h"

namespace qs {

class CLogDlg;
class CVersionDlg;

// Pages of the project on the web, opened from the menu's "En ligne" items.
extern const char* const forums_page;
extern const char* const download_page;

class CMainWnd : public QWidget {
public:
    CMainWnd();
    ~CMainWnd() override;

    // Shows the tray icon; false when the desktop has no tray to hold it.
    bool OnCreate();

    // Carries out one command of the tray menu, by its id (menu_ids.h).
    void OnCommand(int command);

    void OnAbout();
    void OnQuit();
    void OnShowLog();
    void OnVlcShowHide();
    void OnVlcClose();
    void OnConfiguration();
    void OnVlcResetPreferences();
    void OnForums();
    void OnDownload();
    void OnEditFavorites();
    void OnPluginItem(int command);
    void OnSkinItem(int command);
    void OnUnloadPlugins();
    void OnReloadPlugins();

    CAppTray& tray() { return tray_; }
    CLogDlg* log_dialog() const { return log_dlg_.get(); }
    CVersionDlg* about_dialog() const { return version_dlg_.get(); }

private:
    CAppTray tray_;
    std::unique_ptr<CLogDlg> log_dlg_;
    std::unique_ptr<CVersionDlg> version_dlg_;
};

// The address of the settings page in the PC's own browser. The page shows
// its settings only to a browser on this PC.
std::string settings_page_address();

}  // namespace qs
