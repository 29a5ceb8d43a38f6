#include "playback/vlc_option_list.h"

#include <cstdlib>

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
    {"sout-transcode-vcodec", form::video_codec, use::transcode_key, true},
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
    {"sout-transcode-acodec", form::audio_codec, use::transcode_key, true},
    {"sout-transcode-ab", form::kilo_rate, use::transcode_key, true},
    {"sout-transcode-samplerate", form::sample_rate, use::transcode_key, true},
    {"sout-transcode-channels", form::channel_count, use::transcode_key, true},
    {"sout-transcode-threads", form::thread_count, use::transcode_key, true},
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

// The codecs VLC 3 encodes that both the TS and the PS muxer carry (Theora,
// VP8, MJPEG, Vorbis, FLAC, DTS give no stream there; H.264 and HEVC none
// of a length a box can play).
constexpr std::string_view video_codecs[] = {"mp1v", "mp2v", "mpgv", "mp4v"};
constexpr std::string_view audio_codecs[] = {"mpga", "mp3", "a52"};
constexpr std::string_view sample_rates[] = {"32000", "44100", "48000"};

// Bounds of the numbers: MPEG-2 pictures of 16 to 1920 samples a side, 2 to
// 6 channels (AC-3's most), 10 to 60 frames a second (VLC writes nothing
// below), a scale that keeps a picture of the box's size within them.
constexpr long smallest_side = 16, largest_side = 1920;
constexpr long fewest_channels = 2, most_channels = 6;
constexpr double slowest_frame_rate = 10, fastest_frame_rate = 60;
constexpr double smallest_scale = 0.1, largest_scale = 2;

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

bool is_one_of(std::string_view text, std::span<const std::string_view> allowed) {
    for (std::string_view a : allowed)
        if (a == text) return true;
    return false;
}

// Up to 9 digits, perhaps a dot and 1 to 3 more, as a number; -1 when the
// text is not one.
double decimal_number(std::string_view text) {
    if (!is_decimal(text, 9)) return -1;
    return std::strtod(std::string(text).c_str(), nullptr);
}

bool is_within(double value, double low, double high) { return value >= low && value <= high; }

// "25", "29.97" or "30000/1001", within the bounds.
bool is_frame_rate(std::string_view text) {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return is_within(decimal_number(text), slowest_frame_rate, fastest_frame_rate);
    const std::string_view over = text.substr(slash + 1);
    if (!is_digits(text.substr(0, slash), 6) || !is_digits(over, 6)) return false;
    const double denominator = decimal_number(over);
    return denominator > 0 &&
           is_within(decimal_number(text.substr(0, slash)) / denominator, slowest_frame_rate, fastest_frame_rate);
}

bool is_picture_filters(std::string_view text, bool from_settings) {
    if (text.ends_with(':')) return false;  // an empty name last
    do {
        const std::string_view name = take_filter_name(text);
        bool known = false;
        for (const picture_filter& filter : picture_filters)
            if (filter.name == name) known = filter.settable || !from_settings;
        if (!known) return false;
    } while (!text.empty());
    return true;
}

bool fits(const vlc_option_rule& rule, const vlc_option& option, bool from_settings) {
    if (rule.form == form::flag) return !option.value;
    if (!option.value) return rule.form == form::any_text;
    const std::string_view value = *option.value;
    switch (rule.form) {
    case form::flag:
        return false;
    case form::whole_number:
        return is_digits(value);
    case form::signed_number:
        return is_digits(value.substr(!value.empty() && value[0] == '-' ? 1 : 0));
    case form::dimension:
        return is_digits(value, 4) && is_within(decimal_number(value), smallest_side, largest_side);
    case form::kilo_rate:
        return is_digits(value, 5);
    case form::sample_rate:
        return is_one_of(value, sample_rates);
    case form::channel_count:
        return is_digits(value, 1) && is_within(decimal_number(value), fewest_channels, most_channels);
    case form::thread_count:
        return is_digits(value, 2);
    case form::frame_rate:
        return is_frame_rate(value);
    case form::factor:
        return is_decimal(value, 1) && is_within(decimal_number(value), smallest_scale, largest_scale);
    case form::video_codec:
        return is_one_of(value, video_codecs);
    case form::audio_codec:
        return is_one_of(value, audio_codecs);
    case form::video_filters:
        return is_picture_filters(value, from_settings);
    case form::deinterlace_mode:
        return is_one_of(value, deinterlace_modes);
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
    case form::dimension: return "=<nombre de 16 à 1920>";
    case form::kilo_rate: return "=<nombre de 1 à 5 chiffres>";
    case form::sample_rate: return "=<32000, 44100 ou 48000>";
    case form::channel_count: return "=<nombre de 2 à 6>";
    case form::thread_count: return "=<nombre de 1 ou 2 chiffres>";
    case form::frame_rate: return "=<images par seconde, de 10 à 60>";
    case form::factor: return "=<facteur de 0.1 à 2>";
    case form::video_codec: return "=<mp1v, mp2v, mpgv ou mp4v>";
    case form::audio_codec: return "=<mpga, mp3 ou a52>";
    case form::video_filters: return "=<filtre>[:<filtre>...]";
    case form::deinterlace_mode: return "=<mode>";
    default: return "=<valeur>";
    }
}

}  // namespace

std::string_view take_filter_name(std::string_view& names) {
    const size_t colon = names.find(':');
    const std::string_view name = names.substr(0, colon);
    names.remove_prefix(colon == std::string_view::npos ? names.size() : colon + 1);
    return name;
}

std::span<const vlc_option_rule> vlc_option_rules() { return rules; }

const vlc_option_rule* find_vlc_option_rule(std::string_view name) {
    for (const vlc_option_rule& rule : rules)
        if (rule.name == name) return &rule;
    return nullptr;
}

const vlc_option_rule* carried_vlc_option(const vlc_option& option, bool from_settings) {
    const vlc_option_rule* rule = find_vlc_option_rule(option.name);
    if (!rule || (from_settings && !rule->settable) || !fits(*rule, option, from_settings)) return nullptr;
    return rule;
}

std::string first_refused_settings_line(const settings_lines& lines) {
    std::string lone_mode;
    bool has_deinterlace_filter = false;
    for (const settings_line& line : lines) {
        if (line.text.empty()) continue;
        const vlc_option_rule* rule = line.option ? carried_vlc_option(*line.option, true) : nullptr;
        if (!rule) return line.text;
        if (rule->use == use::deinterlace_mode && lone_mode.empty()) lone_mode = line.text;
        // The mode is that of the deinterlace filter; alone, it changes nothing.
        if (rule->form == form::video_filters)
            for (std::string_view names = *line.option->value; !names.empty();)
                has_deinterlace_filter = take_filter_name(names) == "deinterlace" || has_deinterlace_filter;
    }
    return has_deinterlace_filter ? "" : lone_mode;
}

vlc_option transcode_to_stream_option() { return {"sout", "#transcode:std"}; }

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
    out += " ; modes de désentrelacement (avec le filtre deinterlace) : ";
    first = true;
    for (std::string_view mode : deinterlace_modes) {
        out += (first ? "" : ", ") + std::string(mode);
        first = false;
    }
    return out;
}

}  // namespace qs
