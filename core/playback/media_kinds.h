#pragma once
// What a file is, by its extension alone: video, audio, picture or none.
// Built-in extension lists, extended by the settings section Extensions; each
// module fills its own lists once, on first use (by then the program runs
// from its own folder, where the settings file lives).
#include <string>
#include <vector>

namespace qs {

enum media_kind : int {
    media_none = -1,
    media_video = 0,
    media_audio = 1,
    media_image = 2,
};

bool is_video_file(const std::string& path);
bool is_audio_file(const std::string& path);
bool is_image_file(const std::string& path);
bool is_media_file(const std::string& path);

// 0 video, else 1 audio, else 2 picture, else -1 (lists tested in that order).
media_kind get_media_kind(const std::string& path);

// Appends the extensions configured as Extensions/<element> (a leading '.'
// added when missing, lower-cased) to the list.
void add_configured_extensions(const std::string& element, std::vector<std::string>& list);

}  // namespace qs
