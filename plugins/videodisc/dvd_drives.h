#pragma once
// The drives that hold a DVD: a mounted disc, or any drive with a VIDEO_TS
// folder at its root.
#include <string>
#include <vector>

#include "platform/drives.h"

namespace qs::videodisc {

struct dvd_drive {
    std::string root;      // the drive's root ("/media/cdrom/")
    std::string name;      // what pages show for the drive (drive_name)
    std::string dvd_path;  // root + its VIDEO_TS folder's own name
    std::string label;     // the drive's volume label, "" when none
};

// The drives, in list order, whose root holds a folder named VIDEO_TS in any
// case.
std::vector<dvd_drive> find_dvd_drives(const std::vector<drive_info>& drives);

}  // namespace qs::videodisc
