#include "playback/vlc_option_list.h"

namespace qs {

namespace {

using form = vlc_value_form;
using use = vlc_option_use;

// VLC 3's transcoder keys (its module's help lists them all) that change
// only the picture, the sound and the encoder's work, and the options the
// program writes itself. Left out: the encoder modules (venc, aenc), the
// audio and subtitle filters, and anything that names a file to read or
// write.
constexpr vlc_option_rule rules[] = {
    {"sout-transcode-vcodec", form::codec, use::transcode_key, true},
    {"sout-transcode-vb", form::kilo_rate, use::transcode_key, true},
    {"sout-transcode-width", form::dimension, use::transcode_key, true},
    {"sout-transcode-height", form::dimension, use::transcode_key, true},
    {"sout-transcode-maxwidth", form::dimension, use::transcode_key, true},
    {"sout-transcode-maxheight", form::dimension, use::transcode_key, true},
    {"sout-transcode-scale", form::factor, use::transcode_key, true},
    {"sout-transcode-fps", form::frame_rate, use::transcode_key, true},
    {"sout-transcode-deinterlace", form::flag, use::transcode_key, true},
    {"sout-transcode-vfilter", form::video_filters, use::transcode_key, true},
    {"sout-deinterlace-mode", form::deinterlace_mode, use::deinterlace_mode, true},
    {"sout-transcode-acodec", form::codec, use::transcode_key, true},
    {"sout-transcode-ab", form::kilo_rate, use::transcode_key, true},
    {"sout-transcode-samplerate", form::kilo_rate, use::transcode_key, true},
    {"sout-transcode-channels", form::count, use::transcode_key, true},
    {"sout-transcode-threads", form::count, use::transcode_key, true},
    // The program's own.
    {"sout", form::any_text, use::transcode_wanted, false},
    {"sout-transcode-vt", form::whole_number, use::transcode_key, false},
    {"sout-transcode-soverlay", form::flag, use::transcode_key, false},
    {"canvas-width", form::whole_number, use::canvas_option, false},
    {"canvas-height", form::whole_number, use::canvas_option, false},
    {"canvas-aspect", form::picture_shape, use::canvas_option, false},
    {"fake-file", form::local_file, use::picture_file, false},
    {"sub-file", form::subtitle_file, use::item_option, false},  // the subtitles beside a film
    {"start-time", form::signed_number, use::item_option, false},
    {"audio-track", form::signed_number, use::item_option, false},
    {"sub-track", form::signed_number, use::item_option, false},
    {"audio-track-id", form::whole_number, use::item_option, false},
    {"sub-track-id", form::whole_number, use::item_option, false},
    {"cdda-track", form::whole_number, use::item_option, false},
    {"no-sout-all", form::flag, use::item_option, false},  // a DVD: only the streams picked
    // VLC's own reader of program streams loses the sound of an MPEG-1 one
    // (AC-3 or DTS in a private stream): FFmpeg's reads it.
    {"demux", form::avformat, use::item_option, false},
};

// VLC 3's picture filters that only change the picture: none reads or
// writes a file or waits for the mouse. The canvas is the program's.
struct picture_filter {
    std::string_view name;
    bool settable;
};
constexpr picture_filter picture_filters[] = {
    {"adjust", true},   {"anaglyph", true},  {"antiflicker", true},  {"canvas", false},
    {"colorthres", true}, {"croppadd", true}, {"deinterlace", true}, {"edgedetection", true},
    {"extract", true},  {"gaussianblur", true}, {"gradfun", true},   {"gradient", true},
    {"grain", true},    {"hqdn3d", true},    {"invert", true},       {"mirror", true},
    {"motionblur", true}, {"oldmovie", true}, {"posterize", true},   {"postproc", true},
    {"psychedelic", true}, {"ripple", true},  {"rotate", true},      {"sepia", true},
    {"sharpen", true},  {"transform", true}, {"vhs", true},          {"wave", true},
};

constexpr std::string_view deinterlace_modes[] = {"discard", "mean",  "blend", "bob",   "linear", "x",
                                                  "yadif",   "yadif2x", "phosphor", "ivtc", "auto"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_digits(std::string_view text, size_t max = 9) {
    if (text.empty() || text.size() > max) return false;
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}

// Digits, then perhaps a dot and 1 to 3 more.
bool is_decimal(std::string_view text, size_t max_whole_digits) {
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) return is_digits(text, max_whole_digits);
    return is_digits(text.substr(0, dot), max_whole_digits) && is_digits(text.substr(dot + 1), 3);
}

bool is_codec(std::string_view text) {
    if (text.empty() || text.size() > 8) return false;
    for (char c : text)
        if (!is_digit(c) && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z')) return false;
    return true;
}

bool is_picture_filters(std::string_view text, bool from_settings) {
    for (;;) {
        const size_t colon = text.find(':');
        const std::string_view name = text.substr(0, colon);
        bool known = false;
        for (const picture_filter& filter : picture_filters)
            if (filter.name == name) known = filter.settable || !from_settings;
        if (!known) return false;
        if (colon == std::string_view::npos) return true;
        text.remove_prefix(colon + 1);
    }
}

bool fits(const vlc_option_rule& rule, const vlc_option_text& option, bool from_settings) {
    if (rule.form == form::flag) return !option.has_value;
    if (!option.has_value) return rule.form == form::any_text;
    const std::string_view value = option.value;
    switch (rule.form) {
    case form::flag:
        return false;
    case form::whole_number:
        return is_digits(value);
    case form::signed_number:
        return is_digits(value.substr(!value.empty() && value[0] == '-' ? 1 : 0));
    case form::dimension:
        return is_digits(value, 4);
    case form::kilo_rate:
        return is_digits(value, 5);
    case form::count:
        return is_digits(value, 2);
    case form::frame_rate: {
        const size_t slash = value.find('/');
        if (slash == std::string_view::npos) return is_decimal(value, 3);
        return is_digits(value.substr(0, slash), 6) && is_digits(value.substr(slash + 1), 6);
    }
    case form::factor:
        return is_decimal(value, 1);
    case form::codec:
        return is_codec(value);
    case form::video_filters:
        return is_picture_filters(value, from_settings);
    case form::deinterlace_mode:
        for (std::string_view mode : deinterlace_modes)
            if (mode == value) return true;
        return false;
    case form::picture_shape: {
        const size_t colon = value.find(':');
        return colon != std::string_view::npos && is_digits(value.substr(0, colon)) &&
               is_digits(value.substr(colon + 1));
    }
    case form::subtitle_file:
        return value.size() > 5 && value[0] == '/' && value.substr(value.size() - 4) == ".srt";
    case form::local_file:
        return value.size() > 1 && value[0] == '/';
    case form::avformat:
        return value == "avformat";
    case form::any_text:
        return true;
    }
    return false;
}

// How the settings page names the form of a value.
std::string_view form_hint(vlc_value_form f) {
    switch (f) {
    case form::flag: return "";
    case form::whole_number: return "=<nombre>";
    case form::dimension: return "=<nombre de 1 à 4 chiffres>";
    case form::kilo_rate: return "=<nombre de 1 à 5 chiffres>";
    case form::count: return "=<nombre de 1 ou 2 chiffres>";
    case form::frame_rate: return "=<images par seconde>";
    case form::factor: return "=<facteur>";
    case form::codec: return "=<codec>";
    case form::video_filters: return "=<filtre>[:<filtre>...]";
    case form::deinterlace_mode: return "=<mode>";
    default: return "=<valeur>";
    }
}

}  // namespace

std::span<const vlc_option_rule> vlc_option_rules() { return rules; }

const vlc_option_rule* find_vlc_option_rule(std::string_view name) {
    for (const vlc_option_rule& rule : rules)
        if (rule.name == name) return &rule;
    return nullptr;
}

vlc_option_text split_vlc_option(std::string_view option) {
    const size_t equals = option.find('=');
    if (equals == std::string_view::npos) return {option, {}, false};
    return {option.substr(0, equals), option.substr(equals + 1), true};
}

const vlc_option_rule* carried_vlc_option(std::string_view option, bool from_settings) {
    const vlc_option_text text = split_vlc_option(option);
    const vlc_option_rule* rule = find_vlc_option_rule(text.name);
    if (!rule || (from_settings && !rule->settable) || !fits(*rule, text, from_settings)) return nullptr;
    return rule;
}

std::string describe_vlc_option(std::string_view name) {
    const vlc_option_rule* rule = find_vlc_option_rule(name);
    return std::string(name) + (rule ? std::string(form_hint(rule->form)) : "");
}

std::string describe_settable_vlc_options() {
    std::string out;
    for (const vlc_option_rule& rule : rules) {
        if (!rule.settable) continue;
        if (!out.empty()) out += ", ";
        out += describe_vlc_option(rule.name);
    }
    out += " ; filtres : ";
    bool first = true;
    for (const picture_filter& filter : picture_filters) {
        if (!filter.settable) continue;
        out += (first ? "" : ", ") + std::string(filter.name);
        first = false;
    }
    out += " ; modes de désentrelacement : ";
    first = true;
    for (std::string_view mode : deinterlace_modes) {
        out += (first ? "" : ", ") + std::string(mode);
        first = false;
    }
    return out;
}

}  // namespace qs
