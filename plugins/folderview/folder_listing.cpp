/*
 * Reads one folder in a single pass and returns the entries the browser shows. Sorted folders come
 * first, with "../" moved to the front. Sorted files follow, kept only when they are media,
 * playlists or handled by a plug-in. A drive root loses its "../" entry, and the listing counts
 * its image files.
 */
#include "folder_listing.h"

#include <algorithm>
#include <iterator>

#include "pages/plugin_host.h"
#include "platform/drives.h"
#include "playback/media_kinds.h"
#include "util/text.h"

namespace qs::folderview {

folder_listing read_folder_listing(const std::string& path, bool with_files) {
    folder_listing listing;
    // A path that names no folder gives is_folder false and no entries.
    if (classify_path(path) != path_folder) return listing;
    listing.is_folder = true;
    std::string folder = path;
    ensure_trailing_slash(folder);

    // One read of the folder, each entry examined once: a large folder costs
    // one pass, not one for its folders and another for its files.
    dir_list folders, files;
    for (dir_entry& entry : read_directory(folder, false)) {
        if (entry.type == path_folder)
            folders.push_back(std::move(entry));
        else if (with_files)
            files.push_back(std::move(entry));
    }
    dir_list all;
    merge_dir_entries(all, std::move(folders));
    // Entries below folder_count are folders, and the filter below keeps every one of them.
    size_t folder_count = all.size();
    dir_list sorted_files;
    merge_dir_entries(sorted_files, std::move(files));
    all.insert(all.end(), std::make_move_iterator(sorted_files.begin()), std::make_move_iterator(sorted_files.end()));
    for (size_t i = 0; i < folder_count; ++i) {
        if (all[i].name == "../") {
            // The rotation moves "../" to index 0 and shifts the folders before it down by one,
            // keeping their sorted order.
            std::rotate(all.begin(), all.begin() + i, all.begin() + i + 1);
            break;
        }
    }

    listing.entries.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string& name = all[i].name;
        if (i < folder_count || is_media_file(name) || is_playlist_file(name) ||
            the_plugin_host.is_file_handled(name))
            listing.entries.push_back(std::move(all[i]));
    }
    listing.drive_root = is_drive_root(folder);
    if (listing.drive_root && !listing.entries.empty() && listing.entries.front().name == "../")
        listing.entries.erase(listing.entries.begin());

    for (const auto& entry : listing.entries)
        if (entry.type != path_folder && is_image_file(entry.name)) ++listing.image_count;
    return listing;
}

}  // namespace qs::folderview
