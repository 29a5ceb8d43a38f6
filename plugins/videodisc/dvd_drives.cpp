/*
 * Finds the drives whose root holds a folder named VIDEO_TS in any case, keeping the drives' order
 * and stopping at the first match on each drive. Each match yields the drive's root, display name,
 * DVD path and label.
 */
#include "dvd_drives.h"

#include "base/files.h"
#include "base/textmap.h"

namespace qs::videodisc {

std::vector<dvd_drive> find_dvd_drives(const std::vector<drive_info>& drives) {
    std::vector<dvd_drive> found;
    for (const auto& drive : drives) {
        dir_list folders;
        list_directory(folders, drive.root, true, true);
        for (const auto& entry : folders) {
            // Folder names end with '/'.
            std::string name = entry.name.substr(0, entry.name.size() - 1);
            if (equal_ignoring_case(name, "video_ts")) {
                found.push_back({drive.root, drive_name(drive), drive.root + name, drive.label});
                break;
            }
        }
    }
    return found;
}

}  // namespace qs::videodisc
