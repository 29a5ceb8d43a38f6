#pragma once
// Command ids of the tray menu. Plug-in and skin items take the next id of
// their range, in the order of their submenu.
namespace qs::tray_command {

constexpr int about = 32773;
constexpr int quit = 32774;
constexpr int show_log = 32775;
constexpr int vlc_close = 32777;
constexpr int vlc_show_hide = 32778;
constexpr int vlc_reset_preferences = 32779;
constexpr int configuration = 32782;
constexpr int forums = 32783;
constexpr int download = 32784;
constexpr int edit_favorites = 32786;
constexpr int reload_plugins = 32787;
constexpr int unload_plugins = 32788;

constexpr int first_plugin_item = 10000;
constexpr int last_plugin_item = 10100;
constexpr int first_skin_item = 11000;
constexpr int last_skin_item = 11100;

}  // namespace qs::tray_command
