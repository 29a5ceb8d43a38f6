#pragma once
// One option VLC is given for an item, as the program decides it, and the
// playlist line that spells it: the only place that knows that form, which
// the playlist file is written in and the flag settings are read in.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

struct vlc_option {
    std::string name;
    std::optional<std::string> value;  // none for a flag ("sout-transcode-soverlay")

    // "name=value", or the name alone.
    std::string text() const { return value ? name + "=" + *value : name; }
};
using vlc_options = std::vector<vlc_option>;

// An option's text cut at its first '=': "start-time=4" has the value "4",
// "soverlay" none.
vlc_option vlc_option_of(std::string_view text);

// What begins a playlist line that gives the item after it an option.
constexpr std::string_view playlist_option_prefix = "#EXTVLCOPT:";

// The playlist line of an option: the prefix, then its text.
std::string playlist_option_line(const vlc_option& option);

// A line of a flag setting (VideoFlags, AudioFlags, ImageFlags) as the user
// wrote it, written into the playlist as it stands, and the option it spells
// when it begins with the prefix.
struct settings_line {
    std::string text;
    std::optional<vlc_option> option;
};
using settings_lines = std::vector<settings_line>;

settings_line settings_line_of(std::string text);

}  // namespace qs
