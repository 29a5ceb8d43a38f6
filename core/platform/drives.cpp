/*
 * Lists the drives from a mounts table and answers questions about them. list_drives reads the
 * table, decodes its escaped fields, keeps block devices and network shares, and joins each one to
 * its udev label. The other calls either take a list from the caller or read it again on each
 * call; they compare paths with a trailing '/' so that one folder cannot match another that only
 * begins with its name. get_path_volume_label reads the ISO 9660 volume identifier straight from
 * an image file or a device.
 */
#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace qs {

namespace {

// /proc/self/mounts writes blank, tab, line feed and backslash as \ooo.
std::string decode_mount_field(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only when three octal digits follow it. Example:
        // "My\040Passport" becomes "My Passport".
        bool octal = field[i] == '\\' && i + 3 < field.size() &&
                     field.find_first_not_of("01234567", i + 1) >= i + 4;
        if (octal) {
            // Base 8, so "040" gives 32, a blank.
            out += char(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// udev names the links of /dev/disk/by-label with \xNN escapes.
std::string decode_label(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // Both hex digits are checked first, so a lone "\x" is kept as it is. Example:
        // "My\x20Disk" becomes "My Disk".
        if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            out += char(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string real_path(const std::string& path) {
    char buffer[PATH_MAX];
    // When the path cannot be resolved it is returned unchanged, so lookups then compare it as
    // written.
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// Device path -> volume label.
std::map<std::string, std::string> read_labels() {
    std::map<std::string, std::string> labels;
    const std::string folder = "/dev/disk/by-label/";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return labels;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Keyed by the resolved device the link points to, so it matches a device path resolved
        // the same way.
        labels[real_path(folder + name)] = decode_label(name);
    }
    ::closedir(dir);
    return labels;
}

bool is_network_type(const std::string& type) {
    static const char* const types[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"};
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// The volume identifier of an ISO 9660 image or disc: the primary volume
// descriptor sits in sector 16 ("\x01CD001"), the identifier at bytes 40-71,
// padded with blanks. "" when there is no such descriptor.
std::string read_iso_volume_id(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    char sector[2048];
    ssize_t n = ::pread(fd, sector, sizeof sector, 16 * 2048);
    ::close(fd);
    // A short read, or a missing "CD001" signature at the start of sector 16 (byte 32768), means
    // the source is not ISO 9660.
    if (n != ssize_t(sizeof sector) || std::string_view(sector, 6) != std::string_view("\x01" "CD001", 6))
        return {};
    std::string id(sector + 40, 32);
    // Trailing blanks and NULs are cut. An identifier made only of them gives npos + 1, which is
    // 0, so the result is "".
    id.erase(id.find_last_not_of(std::string_view(" \0", 2)) + 1);
    return id;
}

}  // namespace

std::vector<drive_info> list_drives(const std::string& mounts_file) {
    // Starts with a bare "/" entry so the root comes first even when the table has no line for it.
    std::vector<drive_info> drives{{"/", "", "", ""}};
    std::ifstream mounts(mounts_file);
    std::string line;
    std::map<std::string, std::string> labels;
    bool labels_read = false;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type)) continue;
        device = decode_mount_field(device);
        point = decode_mount_field(point);
        // squashfs mounts are left out even though they come from /dev/.
        bool block = device.compare(0, 5, "/dev/") == 0 && type != "squashfs";
        if (!block && !is_network_type(type)) continue;
        if (point.empty() || point[0] != '/') continue;
        // The labels are read once, and only when the first kept mount is found.
        if (!labels_read) {
            labels = read_labels();
            labels_read = true;
        }
        // A trailing '/' is added so that "/media/usb" becomes "/media/usb/"; "/" is left as it
        // is.
        std::string root = point == "/" ? point : point + "/";
        // operator[] gives "" for a device that has no label.
        drive_info info{root, device, type, block ? labels[real_path(device)] : ""};
        if (root == "/") {
            // Overwrites the placeholder, so "/" keeps its first place.
            drives[0] = info;
            continue;
        }
        // A later mount on the same folder hides the earlier one.
        auto same = std::find_if(drives.begin(), drives.end(),
                                 [&](const drive_info& d) { return d.root == root; });
        // The older entry is removed and the new one is added at the end, so it takes its place in
        // mount order.
        if (same != drives.end()) drives.erase(same);
        drives.push_back(info);
    }
    return drives;
}

std::string drive_name(const drive_info& drive) {
    std::string root = drive.root;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // Example: "/media/usb/" is trimmed to "/media/usb" and gives "usb".
    return root == "/" ? root : root.substr(root.rfind('/') + 1);
}

std::string optical_drive_name(const std::string& device, const std::vector<drive_info>& drives) {
    // Both sides are resolved, so "/dev/cdrom" linked to "/dev/sr0" matches a drive mounted from
    // "/dev/sr0".
    const std::string real = real_path(device);
    for (const auto& drive : drives)
        if (!drive.device.empty() && real_path(drive.device) == real) return drive_name(drive);
    return device;
}

bool is_drive_root(const std::string& path) {
    std::string root = path;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The path is normalized to the form of drive_info::root before it is compared.
    if (root != "/") root += '/';
    if (root == "/") return true;
    for (const auto& drive : list_drives()) {
        if (drive.root == root) return true;
    }
    return false;
}

std::string get_volume_label(const std::string& root) {
    std::string wanted = root;
    while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
    if (wanted != "/") wanted += '/';
    for (const auto& drive : list_drives()) {
        if (drive.root == wanted) return drive.label;
    }
    return {};
}

std::string get_path_volume_label(const std::string& path) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return {};
    // Image files and block devices get the identifier from their own data; folders get the label
    // of the drive they lie on.
    if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) {
        std::string id = read_iso_volume_id(path);
        // A drive this user may not read still has the label udev gave it.
        if (id.empty() && S_ISBLK(info.st_mode)) id = read_labels()[real_path(path)];
        return id;
    }
    // The drive whose root is the longest one above the path.
    std::string real = real_path(path);
    // A trailing '/' is added so that "/media/usb2" does not match the root "/media/usb/".
    if (real.back() != '/') real += '/';
    const std::vector<drive_info> drives = list_drives();
    const drive_info* holder = nullptr;
    for (const auto& drive : drives) {
        // "/" matches every absolute path, so the longest match wins. Example: "/media/usb/films/"
        // picks "/media/usb/" over "/".
        if (real.compare(0, drive.root.size(), drive.root) == 0 &&
            (!holder || drive.root.size() > holder->root.size()))
            holder = &drive;
    }
    return holder ? holder->label : std::string();
}

}  // namespace qs
