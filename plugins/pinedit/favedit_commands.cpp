/*
 * Carries out the /favedit commands on the favourites list. run_favedit_command picks the command
 * by its exact path. An add command without its value names the form page to show. With a value it
 * goes through add, which checks the link and its text before anything is written. change is the
 * only way the file is written: it runs the edit through change_favorites on favorites_file, then
 * returns saved or save_failed, logging the reason and passing it back. Edits by index take a
 * decimal id and ignore ids outside the list.
 */
#include "favedit_commands.h"

#include <utility>

#include "base/decimal.h"
#include "base/files.h"
#include "base/paths.h"
#include "util/log.h"
#include "util/text.h"

namespace qs::pinedit {

namespace {

// Loads, changes and saves under the lock; a failed save leaves the file as
// it was, and the page that answers says why.
favedit_page change(const std::function<void(favorite_list&)>& edit, std::string* failure) {
    std::string why;
    if (change_favorites(edit, favorites_file, &why)) return favedit_page::saved;
    write_log(log_error, "Les favoris n'ont pas pu être enregistrés : %s", why.c_str());
    // The reason goes back to the caller for the page it shows; a null pointer only skips that.
    if (failure != nullptr) *failure = why;
    return favedit_page::save_failed;
}

// The two checks run before the file is touched, link first, then text. A refused favourite is
// logged and nothing is written.
favedit_page add(favorite_entry entry, std::string* failure) {
    if (!favorite_stays_on_this_server(entry.path)) {
        write_log(log_warning, "Favori refusé : [%s] ne mène pas à une page de ce serveur", entry.path.c_str());
        return favedit_page::refused_link;
    }
    if (!can_store_favorite(entry)) {
        write_log(log_warning, "Favori refusé : [%s] %s", printable_text(entry.path).c_str(), unstorable_favorite_text);
        return favedit_page::refused_text;
    }
    // The entry is moved into the list inside the edit, so it is appended after everything already
    // stored.
    return change([&entry](favorite_list& list) { list.push_back(std::move(entry)); }, failure);
}

// Swaps neighbours only when both indices are in the list. With 3 entries, "up" accepts n from 1
// to 2 and "down" from 0 to 1. Any other direction or n leaves the order as it was.
void move(favorite_list& list, int n, const std::string& direction) {
    int count = int(list.size());
    if (direction == "up" && n >= 1 && n <= count - 1) std::swap(list[n - 1], list[n]);
    if (direction == "down" && n >= 0 && n <= count - 2) std::swap(list[n], list[n + 1]);
}

// "add" fills only empty images, so icons already chosen stay. "delete" clears every image. Any
// other action leaves the list unchanged, though it is still saved through change.
void edit_icons(favorite_list& list, const std::string& action) {
    for (favorite_entry& favorite : list) {
        if (action == "add" && favorite.image.empty()) favorite.image = default_favorite_icon(favorite.path);
        if (action == "delete") favorite.image.clear();
    }
}

}  // namespace

// A favourite link gets the plug-in icon. Any other path is resolved with get_full_path, and
// whatever classify_path does not call a folder gets the file icon.
std::string default_favorite_icon(const std::string& path) {
    if (is_favorite_link(path)) return "/skin/images/plugin.gif";
    if (classify_path(get_full_path(path)) == path_folder) return "/skin/images/folder.gif";
    return "/skin/images/file.gif";
}

favedit_page run_favedit_command(const std::string& command, const textmap& query, std::string* failure) {
    auto parameter = [&query](const char* name) { return textmap_get(query, name); };
    if (command == "/add_folder") {
        std::string add_path = parameter("add_path");
        // The favourite is named by the last component of its path and starts with no image.
        if (!add_path.empty()) return add({get_last_path_component(add_path), add_path, ""}, failure);
        // With no value to add, the "path" parameter chooses between the root form and the form
        // for a folder.
        return parameter("path").empty() ? favedit_page::add_folder_root : favedit_page::add_folder;
    }
    if (command == "/add_file") {
        std::string add_file = parameter("add_file");
        if (!add_file.empty()) return add({get_last_path_component(add_file), add_file, ""}, failure);
        return parameter("path").empty() ? favedit_page::add_file_root : favedit_page::add_file;
    }
    if (command == "/add_plugin") {
        std::string plugin = parameter("plugin");
        if (plugin.empty()) return favedit_page::plugin_picker;
        // The plug-in's name becomes the favourite's name and its url the path, which add still
        // checks like any other link.
        return add({plugin, parameter("url"), ""}, failure);
    }
    if (command == "/delete") {
        // An id outside 0..size-1 erases nothing, but the list still goes through change and is
        // saved.
        int n = decimal_int(parameter("id"));
        return change(
            [n](favorite_list& list) {
                if (n >= 0 && n < int(list.size())) list.erase(list.begin() + n);
            },
            failure);
    }
    if (command == "/move") {
        int n = decimal_int(parameter("id"));
        std::string direction = parameter("dir");
        return change([n, &direction](favorite_list& list) { move(list, n, direction); }, failure);
    }
    if (command == "/edit_icons") {
        std::string action = parameter("action");
        return change([&action](favorite_list& list) { edit_icons(list, action); }, failure);
    }
    // Any command not matched above, "" and "/" included, changes nothing and shows the list.
    return favedit_page::list;
}

}  // namespace qs::pinedit
