#pragma once
// The changes /favedit makes to the favourites: each command loads
// Favorites.xml, changes the list and saves it whole under the file's lock,
// then names the page that answers it.
#include <string>

#include "base/textmap.h"
#include "util/favorites.h"

namespace qs::pinedit {

enum class favedit_page {
    saved,             // the change is saved: the answer leads to the list, so that a reload repeats nothing
    list,              // favedit_list.tpl
    add_folder_root,   // favedit_addpath_root.tpl
    add_folder,        // favedit_addpath.tpl
    add_file_root,     // favedit_addfile_root.tpl
    add_file,          // favedit_addfile.tpl
    plugin_picker,
    refused_link,      // a "url:" link that leaves this server: nothing stored
    refused_text,      // a text the favourites file cannot keep: nothing stored
    save_failed,       // the file could not be written: it stays as it was
};

// Runs the command ("/add_folder", "/move"...; anything else changes nothing)
// with its query parameters (decoded). When the change could not be saved,
// `failure` (when given) says why, as the user is told.
favedit_page run_favedit_command(const std::string& command, const textmap& query,
                                 std::string* failure = nullptr);

// The icon "/edit_icons?action=add" gives a favourite without one: a plug-in
// page's, a folder's or a file's.
std::string default_favorite_icon(const std::string& path);

}  // namespace qs::pinedit
