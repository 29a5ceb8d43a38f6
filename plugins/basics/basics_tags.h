#pragma once
// The SpecialFolders and DrivesList tags. Each link is the tag's FolderUrl
// followed by the URL-encoded folder, so the skin chooses the page that lists
// it.
#include <string>

#include "platform/drives.h"

namespace qs::basics {

// The tag's rendering: links to the user's video, music, picture and
// document folders, or a table of the drives (read from the mounts file);
// "" for a tag of any other Type, compared exactly.
std::string render_basics_tag(const std::string& tag, const std::string& mounts_file = system_mounts_file);

}  // namespace qs::basics
