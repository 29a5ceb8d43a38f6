/*
 * Maps each VLC setting to its key in the settings file's "VLC" section, reads its stored value or
 * its default, and turns value settings into the option VLC gets. An enum value finds its row by
 * its number in value_settings or lines_settings, so each table's order must match its enum's
 * order. Flag settings are read as one text and split into lines, each parsed by settings_line_of.
 * The two find functions go the other way, from a section and key to the setting.
 */
#include "playback/vlc_option_settings.h"

#include <iterator>

#include "util/settings.h"
#include "util/text.h"

namespace qs {

namespace {

constexpr const char* section = "VLC";

// One a setting, in the order of vlc_value_setting.
struct value_setting_rule {
    const char* key;
    const char* option;
};
// VideoBitrate and ImageBitrate give the same option, sout-transcode-vb: one is for films, the
// other for pictures.
constexpr value_setting_rule value_settings[] = {
    {"VideoBitrate", "sout-transcode-vb"},   {"AudioBitrate", "sout-transcode-ab"},
    {"ImageBitrate", "sout-transcode-vb"},   {"ImageWidth", "sout-transcode-width"},
    {"ImageHeight", "sout-transcode-height"},
};

// In the order of vlc_lines_setting.
constexpr const char* lines_settings[] = {"VideoFlags", "AudioFlags", "ImageFlags"};

// The enum's number is the row, e.g. image_width (3) gives {"ImageWidth", "sout-transcode-width"}.
const value_setting_rule& rule_of(vlc_value_setting setting) { return value_settings[size_t(setting)]; }

std::string read_vlc_key(const char* key) {
    return read_setting(settings_file, section, key, default_setting(section, key));
}

}  // namespace

std::string read_vlc_setting(vlc_value_setting setting) { return read_vlc_key(rule_of(setting).key); }

std::string default_vlc_setting(vlc_value_setting setting) { return default_setting(section, rule_of(setting).key); }

vlc_option vlc_setting_option(vlc_value_setting setting, const std::string& value) {
    return {rule_of(setting).option, value};
}

settings_lines settings_lines_of(std::string_view text) {
    // Turning CR LF into LF first lets one split handle both endings: "a\r\n\r\nb" becomes
    // "a\n\nb", which gives "a", "" and "b". A trailing LF adds no empty last line, because the
    // loop stops once start reaches the size.
    std::string lf(text);
    replace_all(lf, "\r\n", "\n");
    settings_lines lines;
    for (size_t start = 0; start < lf.size();) {
        size_t end = lf.find('\n', start);
        if (end == std::string::npos) end = lf.size();
        lines.push_back(settings_line_of(lf.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

settings_lines read_vlc_lines(vlc_lines_setting setting) {
    return settings_lines_of(read_vlc_key(lines_settings[size_t(setting)]));
}

std::optional<vlc_value_setting> find_vlc_value_setting(std::string_view section_name, std::string_view key) {
    if (section_name != section) return std::nullopt;
    // The index found is cast back to the enum, which relies on the same table order.
    for (size_t i = 0; i < std::size(value_settings); ++i)
        if (key == value_settings[i].key) return vlc_value_setting(i);
    return std::nullopt;
}

bool is_vlc_lines_setting(std::string_view section_name, std::string_view key) {
    if (section_name != section) return false;
    for (const char* lines_key : lines_settings)
        if (key == lines_key) return true;
    return false;
}

}  // namespace qs
