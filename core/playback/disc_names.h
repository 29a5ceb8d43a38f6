#pragma once
// How a disc that VLC plays is named on the box's pages (the status and
// playlist tags), from the path its address names.
#include <string>

namespace qs {

// The name of a DVD given by the path of its address (disc_address.h): a
// drive's own VIDEO_TS folder by the drive's volume label made readable
// ("" when the drive has none); a disc image or a device by its label, or by
// its path when it has none; any other folder by its path.
std::string dvd_display_name(const std::string& dvd_path);

}  // namespace qs
