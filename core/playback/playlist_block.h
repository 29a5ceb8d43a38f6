#pragma once
// One item of the program's playlist as a builder decides it (the playlist
// builder, the DVD and audio CD plug-ins): the options given before its
// address, and the address. The playlist file is printed from it line by
// line, and the item VLC gets is made from the same decision (vlc_items.h),
// never by reading the file back.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "playback/vlc_option.h"

namespace qs {

// Whether a text can stand on one line of the playlist or of the items VLC
// gets: no CR, LF or NUL in it.
inline bool fits_one_line(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// An option the program gives, or a line of a flag setting, which VLC gets
// only when it is an option the settings may give.
using playlist_line = std::variant<vlc_option, settings_line>;

struct playlist_block {
    std::string info;                  // the text after "#EXTINF:"; "" writes no such line
    std::vector<playlist_line> lines;  // in their order
    std::string location;              // the item's own line: a path or an address

    void add_option(vlc_option option) { lines.emplace_back(std::move(option)); }
    void add_options(const vlc_options& options) { lines.insert(lines.end(), options.begin(), options.end()); }
    void add_settings_lines(const settings_lines& settings) {
        lines.insert(lines.end(), settings.begin(), settings.end());
    }
};

using playlist_blocks = std::vector<playlist_block>;

}  // namespace qs
