#pragma once
// Which skin folder and which template file a page reads. Every call reads
// the settings file again, so a new skin takes effect with the next page.
// Paths are relative to the program folder, with '/'.
#include <string>

namespace qs {

// "skins/" + Appearance/Skin + "/" when that is a folder, else "skins/default/".
std::string get_skin_dir();
// Replaces every "$skin" in the text by prefix + get_skin_dir() ("/" for a
// link from the site's root, "" for one relative to the page). A '/' right
// after the marker is taken as the folder's own last '/', so "$skin/images/a.gif"
// gives "/skins/default/images/a.gif", never a doubled '/'. The settings are
// read only when the text holds the marker.
void replace_skin_marker(std::string& text, const std::string& prefix);
// The skin's file of that name, else the plug-in folder's
// ("plugins/<plugin_folder>/<name>", when plugin_folder is not empty), else
// "skins/default/<name>" (not checked).
std::string get_best_template_file(const std::string& name, const std::string& plugin_folder);
// Name of the skin's background picture (the first file, in name order
// without case, whose lower-cased name holds "background."), "" when there is
// none or Appearance/Background is not "1".
std::string get_skin_background();

}  // namespace qs
