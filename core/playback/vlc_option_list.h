#pragma once
// The one list of the options VLC is given for an item of the program's
// playlist, each with the form its value must have. The playlist builders
// write them, the items VLC gets keep them and no other (vlc_items.h), and
// the settings page accepts a VideoFlags, AudioFlags or ImageFlags line only
// when this list carries it (pages/config_rules.h).
#include <span>
#include <string>
#include <string_view>

namespace qs {

// How a value must look. Values that enter the transcode chain never hold
// ',', '{', '}' or '=', which would change the chain itself.
enum class vlc_value_form {
    flag,              // no value at all
    whole_number,      // 1 to 9 digits
    signed_number,     // an optional '-', then 1 to 9 digits
    // Values the settings may give are bounded, so that none asks VLC for a
    // picture or a buffer it cannot hold.
    dimension,         // a picture's width or height: 1 to 4 digits
    kilo_rate,         // a bit rate in kbit/s, or a sample rate: 1 to 5 digits
    count,             // channels or threads: 1 or 2 digits
    frame_rate,        // 25, 29.97 or 30000/1001
    factor,            // a scale below 10, such as 0.5
    codec,             // a codec's short name: 1 to 8 letters and digits
    video_filters,     // picture filters of vlc_picture_filters, joined by ':'
    deinterlace_mode,  // a mode of VLC's deinterlace filter
    picture_shape,     // 16:9
    subtitle_file,     // an absolute path ending in ".srt"
    local_file,        // an absolute path
    avformat,          // exactly "avformat"
    any_text,          // anything: only the option's presence counts
};

// What an option becomes in what VLC gets.
enum class vlc_option_use {
    transcode_key,     // sout-transcode-<key>: <key> of the one #transcode{...} chain
    transcode_wanted,  // sout: the item goes through that chain
    deinterlace_mode,  // the mode of every deinterlace filter of the chain
    canvas_option,     // canvas-<key>: <key> of the canvas filter, which fits the picture to the box
    picture_file,      // fake-file: the picture shown, which becomes the item itself
    item_option,       // an option of the item as it stands
};

struct vlc_option_rule {
    std::string_view name;  // as written after "#EXTVLCOPT:"
    vlc_value_form form;
    vlc_option_use use;
    bool settable;          // may come from the VideoFlags, AudioFlags and ImageFlags settings
};

// Every rule, in the order the settings page names them.
std::span<const vlc_option_rule> vlc_option_rules();

// The rule of that option name; nullptr when the program never gives VLC
// such an option.
const vlc_option_rule* find_vlc_option_rule(std::string_view name);

// One "#EXTVLCOPT:" option cut at its first '=': "start-time=4" has the
// value "4", "soverlay" none.
struct vlc_option_text {
    std::string_view name;
    std::string_view value;
    bool has_value = false;
};
vlc_option_text split_vlc_option(std::string_view option);

// The rule under which VLC gets that option ("name" or "name=value"), or
// nullptr when the list carries it not: an unknown name, a value of another
// form, or, from the settings, an option only the program gives.
const vlc_option_rule* carried_vlc_option(std::string_view option, bool from_settings);

// How the settings page names an option with the form of its value:
// "sout-transcode-vb=<nombre de 1 à 5 chiffres>".
std::string describe_vlc_option(std::string_view name);
// Every option the settings may hold so, with the picture filters and the
// deinterlacing modes, for the settings page's answer.
std::string describe_settable_vlc_options();

}  // namespace qs
