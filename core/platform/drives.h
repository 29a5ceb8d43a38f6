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

constexpr const char* system_mounts_file = "/proc/self/mounts";

// "/" first, then the mounted volumes (block devices and network shares) in
// mount order; pseudo file systems are left out. Tests read a file of their
// own in the same format.
std::vector<drive_info> list_drives(const std::string& mounts_file = system_mounts_file);
// The name pages give a drive, what "C:" is on a PC: the last folder of its
// mount point, which the desktop names after the volume ("My Passport" for
// "/media/anne/My Passport/"), and "/" for the root folder. The drive list
// and the DVD page show this, so every page names a drive alike.
std::string drive_name(const drive_info& drive);
// The name of an optical drive given by its device ("/dev/sr0"): the
// drive_name of a volume mounted from that device (symbolic links followed),
// else the device path itself, as an audio CD is never mounted.
std::string optical_drive_name(const std::string& device, const std::vector<drive_info>& drives);
// Whether the path (with or without trailing '/') is one of those roots.
bool is_drive_root(const std::string& path);
// The volume label of the drive whose root is the path, "" when none.
std::string get_volume_label(const std::string& root);
// The label of the volume that holds the path: an image file's or a
// device's own (ISO 9660 volume identifier), else the label of the mounted
// drive the path lies on; "" when none can be read.
std::string get_path_volume_label(const std::string& path);

}  // namespace qs
