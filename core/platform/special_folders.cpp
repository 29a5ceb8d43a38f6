/*
 * Finds the user's home folder, configuration folder and the standard folders for media and
 * documents. The home folder comes from HOME, or else from the password entry of the effective
 * user. The configuration folder comes from XDG_CONFIG_HOME when it is absolute, or else from
 * "<home>/.config". The media and document folders are read from user-dirs.dirs in that folder.
 * Results carry no trailing '/', and an unknown name or unreadable setting gives "".
 */
#include "platform/special_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace qs {

namespace {

std::string home_folder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset.
    if (home && *home) return home;
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string config_home() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored.
    if (config && *config == '/') return config;
    std::string home = home_folder();
    return home.empty() ? std::string() : home + "/.config";
}

// Keeps a lone "/" so the root stays a path.
void strip_slashes(std::string& path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
}

// The value of one XDG_<NAME>_DIR line of user-dirs.dirs: "$HOME/Music" or an
// absolute path, in double quotes. A folder set to $HOME itself is disabled.
std::string read_user_dir(const std::string& key) {
    std::string config = config_home();
    if (config.empty()) return {};
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    std::string home = home_folder();
    std::string result;
    while (std::getline(file, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // Needs the key followed directly by '=', so XDG_MUSIC_DIR does not match a longer key
        // that begins with it.
        if (line.compare(start, key.size() + 1, key + "=") != 0) continue;
        std::string quoted = line.substr(start + key.size() + 1);
        if (quoted.empty() || quoted.front() != '"') continue;
        // Inside the quotes a backslash escapes '"', '\\', '$' and '`'.
        std::string value;
        bool closed = false;
        // Reading stops at the first unescaped '"'; anything after it on the line is ignored.
        for (size_t i = 1; i < quoted.size() && !closed; ++i) {
            if (quoted[i] == '\\' && i + 1 < quoted.size()) {
                value += quoted[++i];
            } else if (quoted[i] == '"') {
                closed = true;
            } else {
                value += quoted[i];
            }
        }
        // A line whose quotes are never closed is skipped.
        if (!closed) continue;
        std::string unescaped;
        // Only "$HOME" alone or followed by '/' is expanded. Example: "$HOME/Music" gives
        // "/home/u/Music"; "$HOMEX" is skipped.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            unescaped = home + value.substr(5);
        } else if (!value.empty() && value[0] == '/') {
            unescaped = value;
        } else {
            continue;
        }
        strip_slashes(unescaped);
        std::string home_stripped = home;
        strip_slashes(home_stripped);
        // A value equal to the home folder means the folder is disabled, so it gives "". When a
        // key appears on several lines, the last valid one decides.
        result = unescaped == home_stripped ? std::string() : unescaped;  // the last line wins
    }
    return result;
}

}  // namespace

std::string get_shell_folder(const std::string& value_name) {
    // "AppData" maps to the configuration folder itself, not to a line of user-dirs.dirs.
    if (value_name == "AppData") {
        std::string config = config_home();
        strip_slashes(config);
        return config;
    }
    if (value_name == "My Video") return read_user_dir("XDG_VIDEOS_DIR");
    if (value_name == "My Music") return read_user_dir("XDG_MUSIC_DIR");
    if (value_name == "My Pictures") return read_user_dir("XDG_PICTURES_DIR");
    if (value_name == "Personal") return read_user_dir("XDG_DOCUMENTS_DIR");
    // Any other name gives "".
    return {};
}

std::string get_home_folder() {
    std::string home = home_folder();
    strip_slashes(home);
    return home;
}

}  // namespace qs
