#pragma once
// The listing step of DirList: reads a folder from disk, with no lock held,
// and keeps the entries the browser shows.
#include <string>

#include "base/files.h"

namespace qs::folderview {

struct folder_listing {
    bool is_folder = false;  // nothing is listed when the path names no folder
    bool drive_root = false;
    // "../" first (none at a drive root), then the folders, then the media,
    // playlist and plug-in files (only when files are wanted).
    dir_list entries;
    int image_count = 0;
};

folder_listing read_folder_listing(const std::string& path, bool with_files);

}  // namespace qs::folderview
