/*
 * Builds the lists behind the numbered plug-in and skin items; each call reads the plug-in host's
 * snapshot or the skins folder anew.
 */
#include "menu_choices.h"

#include "base/files.h"
#include "pages/plugin_pages.h"

namespace qs {

std::vector<std::pair<std::string, plugin_entry>> configurable_plugins() {
    std::vector<std::pair<std::string, plugin_entry>> found;
    for (auto& [key, plugin] : the_plugin_host.snapshot())
        if (plugin.show_config) found.emplace_back(key, plugin);
    return found;
}

std::string plugin_menu_title(const plugin_entry& plugin) {
    if (plugin.get_menu_title) {
        const char* title = plugin.get_menu_title();
        // A null or empty title falls through to the description, then to the folder name.
        if (title && *title) return title;
    }
    std::string description = indexed_text(plugin.get_description_text, 0);
    return description.empty() ? plugin.name : description;
}

std::vector<std::string> skin_choices() {
    dir_list folders;
    list_directory(folders, "skins/", true, false);
    std::vector<std::string> names;
    for (const dir_entry& entry : folders) {
        // The parent entry is skipped and the trailing slash is dropped, so "Dark/" gives "Dark".
        if (entry.name == "../") continue;
        std::string name = entry.name;
        if (!name.empty() && name.back() == '/') name.pop_back();
        names.push_back(name);
    }
    return names;
}

}  // namespace qs
