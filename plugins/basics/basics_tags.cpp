#include "basics_tags.h"

#include "base/decimal.h"
#include "base/paths.h"
#include "platform/special_folders.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::basics {

namespace {

constexpr int default_drive_columns = 3;

// The tag attribute that gives a folder's link text, and the folder.
struct special_folder {
    const char* attribute;
    const char* shell_folder;
};
constexpr special_folder special_folders[] = {
    {"MyVideo", "My Video"},
    {"MyMusic", "My Music"},
    {"MyPictures", "My Pictures"},
    {"MyDocuments", "Personal"},
};

// The folder URL and the text are the skin's, written as the skin wrote
// them (its own entities included); the path, from the system, is encoded.
std::string folder_link(const std::string& folder_url, const std::string& path, const std::string& text) {
    return "<a href=\"" + folder_url + url_encode(path) + "\">" + text + "</a>";
}

// A folder the user's settings do not name, or that is not there, gives no
// line: the box would only meet an error behind it.
std::string special_folder_line(const std::string& shell_folder, const std::string& text,
                                const std::string& folder_url) {
    std::string path = get_shell_folder(shell_folder);
    if (path.empty() || classify_path(path) != path_folder) return "";
    return folder_link(folder_url, path, text) + "<br>\n";
}

std::string render_special_folders(const tag_attributes& attributes) {
    std::string folder_url = textmap_get(attributes, "FolderUrl");
    std::string out = "<p>";
    for (const auto& folder : special_folders) {
        std::string text = textmap_get(attributes, folder.attribute);
        if (!text.empty()) out += special_folder_line(folder.shell_folder, text, folder_url);
    }
    return out + "</p>";
}

std::string render_drives_list(const tag_attributes& attributes, const std::string& mounts_file) {
    std::string folder_url = textmap_get(attributes, "FolderUrl");
    int columns = decimal_int(textmap_get(attributes, "DrivesColumns"));
    if (columns < 1) columns = default_drive_columns;
    std::vector<drive_info> drives = list_drives(mounts_file);
    std::string out = "<table>";
    for (size_t i = 0; i < drives.size(); ++i) {
        if (i % columns == 0) out += "<tr>";
        // A drive's name is its volume's label: escaped.
        out += "<td width=50 valign=top>" +
               folder_link(folder_url, drives[i].root, html_escape(drive_name(drives[i]))) + "</td>\n";
        if (i % columns == size_t(columns - 1)) out += "</tr>";
    }
    if (drives.size() % columns != 0) out += "</tr>";
    return out + "</table>";
}

}  // namespace

std::string render_basics_tag(const std::string& tag, const std::string& mounts_file) {
    tag_attributes attributes;
    parse_content_attributes(tag, attributes);
    std::string type = textmap_get(attributes, "Type");
    if (type == "SpecialFolders") return render_special_folders(attributes);
    if (type == "DrivesList") return render_drives_list(attributes, mounts_file);
    return "";
}

}  // namespace qs::basics
