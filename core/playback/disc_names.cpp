/*
 * Names a DVD from its path: a drive's own VIDEO_TS folder by that drive's label, a file or other
 * path by its volume label, and otherwise by the path unchanged.
 */
#include "playback/disc_names.h"

#include "base/paths.h"
#include "platform/drives.h"
#include "util/text.h"

namespace qs {

std::string dvd_display_name(const std::string& dvd_path) {
    std::string folder = dvd_path;
    strip_trailing_slashes(folder);
    const std::string video_ts = "/video_ts";
    if (folder.size() >= video_ts.size() &&
        to_lower_ascii(folder.substr(folder.size() - video_ts.size())) == video_ts) {
        // Keeps the slash before VIDEO_TS, matched in any case: "/media/dvd/VIDEO_TS" gives the
        // root "/media/dvd/".
        std::string root = folder.substr(0, folder.size() - video_ts.size() + 1);
        if (is_drive_root(root)) return prettify_label(get_volume_label(root));
    }
    int kind = classify_path(dvd_path);
    if (kind == path_file || kind == path_other) {
        std::string label = get_path_volume_label(dvd_path);
        if (!label.empty()) return prettify_label(label);
    }
    return dvd_path;
}

}  // namespace qs
