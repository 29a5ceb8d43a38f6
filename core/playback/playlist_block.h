#pragma once
// One item of the program's playlist as a builder decides it (the playlist
// builder, the DVD and audio CD plug-ins): the lines written before its
// address, and the address. The playlist file is written from it line by
// line, and the item VLC gets is made from the same decision (vlc_items.h),
// never by reading the file back.
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// Whether a text can stand on one line of the playlist or of the items VLC
// gets: no CR, LF or NUL in it.
inline bool fits_one_line(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

struct playlist_line {
    std::string text;            // the whole line, without its line end
    bool from_settings = false;  // a line of the VideoFlags, AudioFlags or ImageFlags setting
};

struct playlist_block {
    std::string info;                  // the text after "#EXTINF:"; "" writes no such line
    std::vector<playlist_line> lines;  // option lines and the settings' lines, in their order
    std::string location;              // the item's own line: a path or an address

    // Adds the line "#EXTVLCOPT:" + option.
    void add_option(const std::string& option) { lines.push_back({"#EXTVLCOPT:" + option, false}); }

    // Adds each line of a text (lines ended by LF) as it stands.
    void add_lines(const std::string& text, bool from_settings) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back({text.substr(start, end - start), from_settings});
            start = end + 1;
        }
    }
    // Adds the lines of a flag setting's text.
    void add_settings_lines(const std::string& text) { add_lines(text, true); }
};

using playlist_blocks = std::vector<playlist_block>;

}  // namespace qs
