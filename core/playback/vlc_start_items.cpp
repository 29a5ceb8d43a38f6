#include "playback/vlc_start_items.h"

#include <fstream>
#include <sstream>

#include "playback/playlist.h"
#include "playback/playlist_lock.h"
#include "util/url.h"

namespace qs {

namespace {

// What a command line may hold is bounded (some 2 MB, the environment
// included): a longer playlist goes through the commands.
constexpr size_t max_command_line_bytes = 256 * 1024;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}
bool is_number(std::string_view text) {  // an optional '-', then digits
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    return is_digits(text);
}

// Only plain values may enter the transcode chain: a comma, a brace or a
// colon would change the chain itself. An empty value is plain.
bool is_chain_value(std::string_view value) {
    for (char c : value)
        if (!is_letter(c) && !is_digit(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

// A picture's shape such as 16:9, the one colon allowed.
bool is_shape(std::string_view value) {
    const size_t colon = value.find(':');
    return colon != std::string_view::npos && is_digits(value.substr(0, colon)) &&
           is_digits(value.substr(colon + 1));
}

constexpr std::string_view transcode_keys[] = {"vcodec", "vb",         "width",   "height", "vt",
                                               "vfilter", "acodec", "ab", "samplerate", "channels"};

bool is_transcode_key(std::string_view key) {
    for (std::string_view k : transcode_keys)
        if (k == key) return true;
    return false;
}

// The item options the program writes, each with the form of its value.
bool is_item_option(std::string_view key, std::string_view value) {
    if (key == "start-time" || key == "audio-track" || key == "sub-track") return is_number(value);
    if (key == "cdda-track" || key == "audio-track-id" || key == "sub-track-id") return is_digits(value);
    if (key == "sub-file") return !value.empty() && value[0] == '/' && value.size() >= 5 &&
                                  value.substr(value.size() - 4) == ".srt";  // the subtitles beside a film
    if (key == "no-sout-all") return value.empty();  // a DVD: only the streams picked
    return false;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : ",") + part;
    return out;
}

// One item's option lines as the options VLC is given, trusted. VLC 3 drops
// sout options read from a playlist file, and separate sout-transcode-*
// options never reach the transcoder, so everything the item asks of the
// transcoder goes into one sout=#transcode{...}:std.
std::vector<std::string> translate_options(std::string& path, const std::vector<std::string>& lines) {
    std::vector<std::string> transcode, canvas, options;
    bool wants_sout = false;
    std::optional<std::string> deinterlace_mode;
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        if (equals == 0 || line.empty()) continue;  // no name
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        const std::string transcode_key = key.rfind("sout-transcode-", 0) == 0 ? key.substr(15) : "";
        if (key == "sout") {
            wants_sout = true;  // the chain is ours; its text is never used
        } else if (key == "sout-transcode-soverlay") {
            transcode.push_back("soverlay");
        } else if (key == "sout-deinterlace-mode") {
            deinterlace_mode = is_chain_value(value) ? std::optional(value) : std::nullopt;
        } else if (key == "canvas-width" || key == "canvas-height") {
            if (is_chain_value(value)) canvas.push_back(key.substr(7) + "=" + value);
        } else if (key == "canvas-aspect") {
            if (is_shape(value)) canvas.push_back("aspect=" + value);
        } else if (is_transcode_key(transcode_key)) {
            if (is_chain_value(value)) transcode.push_back(transcode_key + "=" + value);
        } else if (key == "fake-file") {
            path = value;  // a picture: VLC 3 shows the image file itself
            options.push_back("image-duration=-1");
        } else if (is_item_option(key, value)) {
            options.push_back(value.empty() ? key : key + "=" + value);
        }
    }
    for (std::string& part : transcode) {
        if (part == "vfilter=deinterlace" && deinterlace_mode) part += "{mode=" + *deinterlace_mode + "}";
        if (part == "vfilter=canvas" && !canvas.empty()) part += "{" + joined(canvas) + "}";
    }
    if (wants_sout) options.push_back("sout=#transcode{" + joined(transcode) + "}:std");
    return options;
}

}  // namespace

std::optional<std::string> vlc_item_address(std::string_view path) {
    if (!path.empty() && path[0] == '/') {
        static const char_set encoded = all_but_unreserved("/");
        return "file://" + url_encode_set(path, encoded);
    }
    if (!path.empty() && is_letter(path[0]) && has_url_scheme(path) &&
        path.substr(path.find(':') + 1).substr(0, 2) == "//")
        return std::string(path);
    return std::nullopt;
}

std::optional<std::vector<vlc_item>> read_vlc_items(std::string_view playlist_text) {
    std::vector<vlc_item> items;
    std::string name;
    std::vector<std::string> lines;
    std::istringstream in{std::string(playlist_text)};
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("#EXTINF:", 0) == 0) {
            const size_t comma = line.find(',');
            name = comma == std::string::npos ? "" : line.substr(comma + 1);
        } else if (line.rfind("#EXTVLCOPT:", 0) == 0) {
            lines.push_back(line.substr(11));
        } else if (!line.empty() && line[0] != '#') {
            std::string path = line;
            std::vector<std::string> options = translate_options(path, lines);
            std::optional<std::string> address = vlc_item_address(path);
            if (!address) return std::nullopt;
            items.push_back({std::move(*address), std::move(name), std::move(options)});
            name.clear();
            lines.clear();
        }
    }
    return items;
}

std::optional<std::vector<std::string>> vlc_start_items(const std::string& mrl) {
    if (mrl != get_playlist_path()) {
        std::optional<std::string> address = vlc_item_address(mrl);
        if (!address) return std::nullopt;
        return std::vector<std::string>{std::move(*address)};
    }
    std::string text;
    {
        playlist_turn turn;  // never a file half written
        std::ifstream in(mrl, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::optional<std::vector<vlc_item>> items = read_vlc_items(text);
    if (!items) return std::nullopt;
    std::vector<std::string> words;
    for (vlc_item& item : *items) {
        words.push_back(std::move(item.address));
        if (!item.name.empty()) words.push_back(":meta-title=" + item.name);
        for (const std::string& option : item.options) words.push_back(":" + option);
    }
    size_t size = 0;
    for (const std::string& word : words) size += word.size() + 1;
    if (size > max_command_line_bytes) return std::nullopt;
    return words;
}

}  // namespace qs
