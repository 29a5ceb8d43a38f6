#pragma once
// What the numbered items of the Extensions and Skin submenus stand for. The
// menu and its command handlers list them the same way, so an item's number
// finds the same plug-in or skin.
#include <string>
#include <utility>
#include <vector>

#include "pages/plugin_host.h"

namespace qs {

// The plug-ins with a settings dialog (show_config), in key order; each copy
// keeps its library loaded while it exists.
std::vector<std::pair<std::string, plugin_entry>> configurable_plugins();

// A plug-in's item text: get_menu_title, else get_description_text(0), else
// its folder name (the first that is not empty).
std::string plugin_menu_title(const plugin_entry& plugin);

// The skin folders of "skins/" (no hidden ones), sorted without regard to
// case, without their trailing '/'.
std::vector<std::string> skin_choices();

}  // namespace qs
