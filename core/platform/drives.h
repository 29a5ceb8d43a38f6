#pragma once
// The PC's drives: "/" and the mounted volumes.
#include <string>
#include <vector>

namespace qs {

struct drive_info {
    std::string root;    // mount point, ending with '/' ("/", "/media/usb/")
    std::string device;  // "/dev/sdb1", "server:/share"; "" when unknown
    std::string type;    // file-system type ("ext4", "iso9660", "udf"...)
    std::string label;   // volume label, "" when it has none
};

// "/" first, then the mounted volumes (block devices and network shares) in
// mount order; pseudo file systems are left out.
std::vector<drive_info> list_drives();
// Whether the path (with or without trailing '/') is one of those roots.
bool is_drive_root(const std::string& path);
// The volume label of the drive whose root is the path, "" when none.
std::string get_volume_label(const std::string& root);

}  // namespace qs
