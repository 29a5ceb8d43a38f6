/*
 * Sorts files into video, audio and image by their lower-cased extension, checked against built-in
 * lists that the settings file's Extensions entries extend. The three lists are built once, on the
 * first query, under call_once, and only read after that. A file whose extension sits in several
 * lists counts as the first of video, audio, image, in that order.
 */
#include "playback/media_kinds.h"

#include <algorithm>
#include <mutex>

#include "base/files.h"
#include "base/textmap.h"
#include "util/settings.h"

namespace qs {
namespace {

struct extension_lists {
    std::vector<std::string> video, audio, image;
};

void append_kind(std::vector<std::string>& list, std::initializer_list<const char*> built_in,
                 const char* element) {
    // assign replaces whatever the list held, so the built-in extensions come first and the
    // configured ones are appended after them.
    list.assign(built_in.begin(), built_in.end());
    add_configured_extensions(element, list);
}

// Filled on first use rather than at load: the main program only reaches its
// own folder (and its settings file) after start-up.
const extension_lists& lists() {
    static extension_lists l;
    static std::once_flag filled;
    std::call_once(filled, [] {
        append_kind(l.video,
                    {".avi", ".mpg", ".mpeg", ".m2v", ".mpv", ".mkv", ".wmv", ".divx", ".dat", ".mov", ".asx"},
                    "Video");
        append_kind(l.audio, {".mp3", ".mpa", ".wav", ".wma", ".ogg", ".flac", ".mka", ".m4a", ".au"}, "Audio");
        append_kind(l.image, {".jpg", ".jpeg", ".tif", ".tiff", ".bmp", ".gif"}, "Image");
    });
    return l;
}

bool listed(const std::vector<std::string>& list, const std::string& path) {
    // The file's whole extension must equal an entry, so an extension listed twice changes
    // nothing.
    return std::find(list.begin(), list.end(), get_file_extension_lower(path)) != list.end();
}

}  // namespace

void add_configured_extensions(const std::string& element, std::vector<std::string>& list) {
    for (std::string ext : read_setting_list(settings_file, "Extensions", element)) {
        // A setting may give an extension without its dot: "MP4" becomes ".mp4", the form the
        // lists hold.
        if (ext[0] != '.') ext.insert(ext.begin(), '.');
        list.push_back(to_lower_ascii(ext));
    }
}

bool is_video_file(const std::string& path) { return listed(lists().video, path); }
bool is_audio_file(const std::string& path) { return listed(lists().audio, path); }
bool is_image_file(const std::string& path) { return listed(lists().image, path); }

bool is_media_file(const std::string& path) {
    return is_video_file(path) || is_audio_file(path) || is_image_file(path);
}

media_kind get_media_kind(const std::string& path) {
    if (is_video_file(path)) return media_video;
    if (is_audio_file(path)) return media_audio;
    if (is_image_file(path)) return media_image;
    return media_none;
}

}  // namespace qs
