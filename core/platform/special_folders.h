#pragma once
#include <string>

namespace qs {

// The user's special folder of that name, without a trailing '/', from the XDG
// user folders (~/.config/user-dirs.dirs): "My Video", "My Music",
// "My Pictures", "Personal" (documents); "AppData" is
// $XDG_CONFIG_HOME (~/.config). "" for any other name or a folder the user's
// settings do not name.
std::string get_shell_folder(const std::string& value_name);

// The home folder of the user the program runs as ($HOME, else the account's),
// without a trailing '/'; "" when neither names one.
std::string get_home_folder();

}  // namespace qs
