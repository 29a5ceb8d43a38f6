/*
 * Finds the files a page reads in the skin that Appearance/Skin names, falling back to
 * skins/default. get_skin_dir is the shared step: every other function here calls it, so each call
 * reads the settings file and checks the folder on disk again.
 */
#include "util/skin.h"

#include <string_view>

#include "base/files.h"
#include "base/paths.h"
#include "base/textmap.h"
#include "util/settings.h"

namespace qs {

std::string get_skin_dir() {
    std::string skin = "skins/" + read_setting(settings_file, "Appearance", "Skin", "default");
    // The folder is checked on disk through get_full_path, so a skin name that is missing or names
    // a file gives the default.
    if (classify_path(get_full_path(skin)) != path_folder) skin = "skins/default";
    return skin + "/";
}

void replace_skin_marker(std::string& text, const std::string& prefix) {
    static constexpr std::string_view marker = "$skin";
    size_t at = text.find(marker);
    if (at == std::string::npos) return;
    // Computed once, so one settings read serves every marker in the text.
    const std::string folder = prefix + get_skin_dir();
    std::string out;
    size_t done = 0;
    for (; at != std::string::npos; at = text.find(marker, done)) {
        out.append(text, done, at - done).append(folder);
        done = at + marker.size();
        if (done < text.size() && text[done] == '/') ++done;
    }
    text = out.append(text, done, std::string::npos);
}

std::string get_best_template_file(const std::string& name, const std::string& plugin_folder) {
    std::string path = get_skin_dir() + name;
    if (classify_path(get_full_path(path)) == path_file) return path;
    if (!plugin_folder.empty()) {
        path = "plugins/" + plugin_folder + "/" + name;
        if (classify_path(get_full_path(path)) == path_file) return path;
    }
    return "skins/default/" + name;
}

std::string get_skin_background() {
    if (read_setting(settings_file, "Appearance", "Background", "1") != "1") return {};
    dir_list files;
    list_directory(files, get_skin_dir(), false, false);
    for (const auto& entry : files) {
        // The match may fall anywhere in the lower-cased name, so "Background.JPG" also matches;
        // the bare name is returned, without the skin folder.
        if (to_lower_ascii(entry.name).find("background.") != std::string::npos) return entry.name;
    }
    return {};
}

}  // namespace qs
