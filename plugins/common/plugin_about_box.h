#pragma once
// The information box that a plug-in's tray menu item shows on the PC's
// desktop.

namespace qs {

// "Plugin <name>, par l'équipe de Quillstream" in a box titled "Quillstream";
// nothing without the tray program's Qt application (no display).
void show_plugin_about_box(const char* plugin_name);

}  // namespace qs
