#pragma once
// The one list of the options VLC is given for an item of the program's
// playlist, each with the form its value must have. The playlist builders
// write them, the items VLC gets keep them and no other (vlc_items.h), and
// the settings page accepts a VideoFlags, AudioFlags or ImageFlags line only
// when this list carries it (pages/config_rules.h).
#include <span>
#include <string>
#include <string_view>

#include "playback/vlc_option.h"

namespace qs {

// How a value must look. Values that enter the transcode chain never hold
// ',', '{', '}' or '=', which would change the chain itself.
enum class vlc_value_form {
    flag,              // no value at all
    whole_number,      // 1 to 9 digits
    signed_number,     // an optional '-', then 1 to 9 digits
    // Values the settings may give are bounded to what VLC 3 turns into a
    // stream for the box (checked with VLC and ffprobe): outside them it
    // sends no picture or no sound, or cannot keep up.
    dimension,         // a picture's width or height: 16 to 1920
    kilo_rate,         // a bit rate in kbit/s: 1 to 5 digits
    sample_rate,       // 32000, 44100 or 48000, which every MPEG audio and AC-3 encoder takes
    channel_count,     // 2 to 6: one channel of VLC's MPEG audio is buried in noise
    thread_count,      // 1 or 2 digits
    frame_rate,        // 10 to 60 a second: 25, 29.97 or 30000/1001
    factor,            // a scale from 0.1 to 2, such as 0.5
    video_codec,       // MPEG-1, MPEG-2 or MPEG-4 video, which the stream's muxers carry
    audio_codec,       // MPEG audio, MP3 or AC-3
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
    std::string_view name;
    vlc_value_form form;
    vlc_option_use use;
    bool settable;          // may come from the VideoFlags, AudioFlags and ImageFlags settings
};

// Every rule, in the order the settings page names them.
std::span<const vlc_option_rule> vlc_option_rules();

// The rule of that option name; nullptr when the program never gives VLC
// such an option.
const vlc_option_rule* find_vlc_option_rule(std::string_view name);

// The rule under which VLC gets that option, or nullptr when the list
// carries it not: an unknown name, a value of another form, or, from the
// settings, an option only the program gives.
const vlc_option_rule* carried_vlc_option(const vlc_option& option, bool from_settings);

// The first of a flag setting's lines (vlc_option_settings.h) that VLC would
// not get as it is meant: a line that is not an option the list carries from
// the settings, or a deinterlacing mode without the deinterlace filter in a
// picture-filter line of the same setting; "" when VLC gets them all. Empty
// lines go nowhere and are never refused.
std::string first_refused_settings_line(const settings_lines& lines);

// The first name of picture filters joined by ':' (a sout-transcode-vfilter
// value), taken off them.
std::string_view take_filter_name(std::string_view& names);

// The option every transcoded item gets, "sout=#transcode:std": the item
// goes through the one transcode chain to the stream output.
vlc_option transcode_to_stream_option();

// How the settings page names an option with the form of its value:
// "sout-transcode-vb=<nombre de 1 à 5 chiffres>".
std::string describe_vlc_option(std::string_view name);
// Every option the settings may hold so, with the picture filters and the
// deinterlacing modes, for the settings page's answer.
std::string describe_settable_vlc_options();

}  // namespace qs
