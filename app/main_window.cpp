/*
 * Carries out the tray menu's commands for the hidden main window. The tray is built with a
 * callback that passes each chosen id to OnCommand, which handles fixed ids in a switch and
 * numbered plug-in and skin items by their range. The log viewer and about box are made on first
 * use, kept by their unique_ptr members and afterwards only brought forward. The favourites editor
 * is modal and made fresh each time.
 */
#include "main_window.h"

#include <QDesktopServices>
#include <QScreen>
#include <QUrl>
#include <cstdio>

#include "favorites_dlg.h"
#include "log_dlg.h"
#include "menu_choices.h"
#include "menu_ids.h"
#include "pages/plugin_host.h"
#include "platform/desktop_windows.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_options.h"
#include "playback/vlc_play.h"
#include "program/http_server.h"
#include "server/server_state.h"
#include "util/settings.h"
#include "version_dlg.h"

namespace qs {

const char* const forums_page = "https://quillstream.example.org/forums/";
const char* const download_page = "https://quillstream.example.org/download/";

namespace {

void open_in_browser(const std::string& address) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

// Shows a dialog that stays open beside the server; a new one is centred.
void bring_forward(QWidget& dialog, bool centre) {
    // The new top-left is the centre of the screen's free area minus the dialog's own centre. For
    // example, a dialog about 400×300 on a free area centred at (960, 520) lands near (760, 370).
    // A reused dialog is not moved, so it stays where the user left it.
    if (centre) dialog.move(dialog.screen()->availableGeometry().center() - dialog.rect().center());
    dialog.showNormal();
    dialog.raise();
    dialog.activateWindow();
}

}  // namespace

std::string settings_page_address() { return "http://localhost:" + std::to_string(server_port()) + "/config"; }

CMainWnd::CMainWnd() : tray_([this](int command) { OnCommand(command); }) { setWindowTitle(QStringLiteral("Quillstream")); }

CMainWnd::~CMainWnd() = default;

bool CMainWnd::OnCreate() { return tray_.Create(); }

void CMainWnd::OnCommand(int command) {
    using namespace tray_command;
    switch (command) {
    case about: return OnAbout();
    case quit: return OnQuit();
    case show_log: return OnShowLog();
    case vlc_show_hide: return OnVlcShowHide();
    case vlc_close: return OnVlcClose();
    case configuration: return OnConfiguration();
    case vlc_reset_preferences: return OnVlcResetPreferences();
    case forums: return OnForums();
    case download: return OnDownload();
    case edit_favorites: return OnEditFavorites();
    // These are qualified because the using-directive would make the bare names ambiguous with the
    // free functions qs::unload_plugins and qs::reload_plugins.
    case tray_command::unload_plugins: return OnUnloadPlugins();
    case tray_command::reload_plugins: return OnReloadPlugins();
    default: break;
    }
    // Both ranges are inclusive, with 101 ids each; an id that matches no case and falls in
    // neither range is ignored.
    if (command >= first_plugin_item && command <= last_plugin_item) OnPluginItem(command);
    if (command >= first_skin_item && command <= last_skin_item) OnSkinItem(command);
}

void CMainWnd::OnAbout() {
    bool made = !version_dlg_;
    if (made) version_dlg_ = std::make_unique<CVersionDlg>();
    bring_forward(*version_dlg_, made);
}

// The accept loop sees the flag within 100 ms and stops the server the way
// /quit does: there is no running event loop for Qt's own quit to end.
void CMainWnd::OnQuit() { request_quit(); }

void CMainWnd::OnShowLog() {
    // A viewer that already exists is reloaded from the log's start before it comes forward again.
    bool made = !log_dlg_;
    if (made)
        log_dlg_ = std::make_unique<CLogDlg>();
    else
        log_dlg_->LoadLog();
    bring_forward(*log_dlg_, made);
}

void CMainWnd::OnVlcShowHide() {
    toggle_window_with_title(read_setting(settings_file, "VLC", "WindowName", "VLC media player"));
}

void CMainWnd::OnVlcClose() { run_vlc_command_http("close"); }

void CMainWnd::OnConfiguration() { open_in_browser(settings_page_address()); }

// The player is closed before its preferences file is removed, then started again with an empty
// argument; an empty file name skips the removal.
void CMainWnd::OnVlcResetPreferences() {
    run_vlc_command_http("close");
    std::string preferences = vlc_preferences_file();
    if (!preferences.empty()) std::remove(preferences.c_str());
    start_vlc("");
}

void CMainWnd::OnForums() { open_in_browser(forums_page); }

void CMainWnd::OnDownload() { open_in_browser(download_page); }

void CMainWnd::OnEditFavorites() {
    // Runs modally; the editor writes Favorites.xml only when it is closed with OK.
    CFavoritesDlg editor;
    editor.exec();
}

void CMainWnd::OnPluginItem(int command) {
    auto plugins = configurable_plugins();
    // Id 10002 picks the third plug-in. If the plug-ins changed after the menu was built, an index
    // past the end does nothing.
    size_t index = size_t(command - tray_command::first_plugin_item);
    // The copy keeps the library loaded while its dialog is open.
    if (index < plugins.size()) plugins[index].second.show_config();
}

void CMainWnd::OnSkinItem(int command) {
    std::vector<std::string> skins = skin_choices();
    size_t index = size_t(command - tray_command::first_skin_item);
    // Id 11001 picks the second skin folder and saves it as Appearance/Skin; an index out of range
    // is ignored.
    if (index < skins.size()) write_setting(settings_file, "Appearance", "Skin", skins[index]);
}

void CMainWnd::OnUnloadPlugins() { unload_plugins(); }

void CMainWnd::OnReloadPlugins() { reload_plugins(); }

}  // namespace qs
