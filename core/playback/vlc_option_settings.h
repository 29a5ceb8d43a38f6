#pragma once
// The settings that VLC's options come from, in one place: the playlist
// builders write an item's options from them, and the settings page accepts
// a value only when the option it becomes is one VLC gets
// (vlc_option_list.h).
#include <optional>
#include <string>
#include <string_view>

#include "playback/vlc_option.h"

namespace qs {

// Settings whose value becomes the value of one option.
enum class vlc_value_setting {
    video_bitrate,  // VLC/VideoBitrate: sout-transcode-vb of films and DVDs
    audio_bitrate,  // VLC/AudioBitrate: sout-transcode-ab
    image_bitrate,  // VLC/ImageBitrate: sout-transcode-vb of pictures
    image_width,    // VLC/ImageWidth: sout-transcode-width of pictures
    image_height,   // VLC/ImageHeight: sout-transcode-height of pictures
};

// Settings whose lines follow the program's options of every item of a
// kind, one option a line.
enum class vlc_lines_setting {
    video_flags,  // VLC/VideoFlags
    audio_flags,  // VLC/AudioFlags
    image_flags,  // VLC/ImageFlags
};

// The setting's value in the settings file, its default when it has none.
std::string read_vlc_setting(vlc_value_setting setting);
std::string default_vlc_setting(vlc_value_setting setting);

// The option that the setting gives with that value.
vlc_option vlc_setting_option(vlc_value_setting setting, const std::string& value);

// The lines of a flag setting's text: a CR LF pair ends a line as LF does,
// and a text that does not end with one still ends its last line.
settings_lines settings_lines_of(std::string_view text);

// The lines of the flag setting in the settings file.
settings_lines read_vlc_lines(vlc_lines_setting setting);

// Which of these settings section/key is, if any.
std::optional<vlc_value_setting> find_vlc_value_setting(std::string_view section, std::string_view key);
bool is_vlc_lines_setting(std::string_view section, std::string_view key);

}  // namespace qs
