#include "playback/vlc_option_settings.h"

#include "util/settings.h"
#include "util/text.h"

namespace qs {

namespace {

constexpr const char* section = "VLC";

struct value_setting_rule {
    vlc_value_setting setting;
    const char* key;
    const char* option;
};

constexpr value_setting_rule value_settings[] = {
    {vlc_value_setting::video_bitrate, "VideoBitrate", "sout-transcode-vb"},
    {vlc_value_setting::audio_bitrate, "AudioBitrate", "sout-transcode-ab"},
    {vlc_value_setting::image_bitrate, "ImageBitrate", "sout-transcode-vb"},
    {vlc_value_setting::image_width, "ImageWidth", "sout-transcode-width"},
    {vlc_value_setting::image_height, "ImageHeight", "sout-transcode-height"},
};

struct lines_setting_rule {
    vlc_lines_setting setting;
    const char* key;
};

constexpr lines_setting_rule lines_settings[] = {
    {vlc_lines_setting::video_flags, "VideoFlags"},
    {vlc_lines_setting::audio_flags, "AudioFlags"},
    {vlc_lines_setting::image_flags, "ImageFlags"},
};

const value_setting_rule& rule_of(vlc_value_setting setting) {
    for (const value_setting_rule& rule : value_settings)
        if (rule.setting == setting) return rule;
    return value_settings[0];  // every setting has its rule
}

const char* key_of(vlc_lines_setting setting) {
    for (const lines_setting_rule& rule : lines_settings)
        if (rule.setting == setting) return rule.key;
    return lines_settings[0].key;  // every setting has its rule
}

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

settings_lines read_vlc_lines(vlc_lines_setting setting) { return settings_lines_of(read_vlc_key(key_of(setting))); }

std::optional<vlc_value_setting> find_vlc_value_setting(std::string_view section_name, std::string_view key) {
    if (section_name != section) return std::nullopt;
    for (const value_setting_rule& rule : value_settings)
        if (key == rule.key) return rule.setting;
    return std::nullopt;
}

bool is_vlc_lines_setting(std::string_view section_name, std::string_view key) {
    if (section_name != section) return false;
    for (const lines_setting_rule& rule : lines_settings)
        if (key == rule.key) return true;
    return false;
}

}  // namespace qs
