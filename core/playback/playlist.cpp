#include "playback/playlist.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/textmap.h"
#include "playback/media_kinds.h"
#include "playback/media_probe.h"
#include "playback/playlist_lock.h"
#include "playback/server_folder.h"
#include "playback/vlc_items.h"
#include "playback/vlc_option_list.h"
#include "playback/vlc_option_settings.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"
#include "util/work_on_cores.h"

namespace qs {
namespace {

// Settings of one build, read once at its start.
struct build_settings {
    bool smart;
    std::string optical;
    vlc_option video_bitrate, audio_bitrate, image_bitrate, image_width, image_height;
    bool deinterlace;
    settings_lines video_flags, audio_flags, image_flags;
};

build_settings read_build_settings() {
    auto option = [](vlc_value_setting setting) { return vlc_setting_option(setting, read_vlc_setting(setting)); };
    build_settings s;
    s.smart = read_setting(settings_file, "VLC", "SmartPlaylists", "1") == "1";
    s.optical = read_setting(settings_file, "Settings", "OpticalOutput", "0");
    s.video_bitrate = option(vlc_value_setting::video_bitrate);
    s.audio_bitrate = option(vlc_value_setting::audio_bitrate);
    s.image_bitrate = option(vlc_value_setting::image_bitrate);
    s.image_width = option(vlc_value_setting::image_width);
    s.image_height = option(vlc_value_setting::image_height);
    s.deinterlace = read_setting(settings_file, "Images", "Deinterlace", "1") == "1";
    s.video_flags = read_vlc_lines(vlc_lines_setting::video_flags);
    s.audio_flags = read_vlc_lines(vlc_lines_setting::audio_flags);
    s.image_flags = read_vlc_lines(vlc_lines_setting::image_flags);
    return s;
}

// What the builder reads of a file's probe; the probe itself, with FFmpeg's
// buffers, is closed as soon as it is read.
struct probe_result {
    bool recognised = false;
    bool has_video = false;
    bool has_audio = false;
    int width = 0;
    int height = 0;
    int sample_rate = 0;
    int channels = 0;
    double sample_aspect = 1;
    std::string audio_codec;
    std::string container;
};

probe_result probe_file(const std::string& path) {
    const media_probe probe(path);
    probe_result r;
    r.recognised = probe.recognised;
    r.has_video = probe.has_video;
    r.has_audio = probe.has_audio;
    r.width = probe.width;
    r.height = probe.height;
    r.sample_rate = probe.sample_rate;
    r.channels = probe.channels;
    r.sample_aspect = probe.sample_aspect;
    r.audio_codec = probe.get_audio_codec();
    r.container = probe.container;
    return r;
}

// Audio options chosen from the probe; none when there is no audio stream.
vlc_options probed_audio_options(const probe_result& probe, const build_settings& s) {
    if (!probe.has_audio) return {};
    return make_audio_transcode_options(probe.audio_codec, probe.sample_rate, probe.channels,
                                        *s.audio_bitrate.value, s.optical);
}

void fixed_audio_options(playlist_block& block, const build_settings& s) {
    block.add_options({s.audio_bitrate,
                       {"sout-transcode-acodec", "mpga"},
                       {"sout-transcode-samplerate", "44100"},
                       {"sout-transcode-channels", "2"}});
}

// The picture fitted into the box's 720x576 with that display shape: VLC's
// canvas filter scales it, pads it, and sets the samples' shape so that the
// stream says its shape (the transcoder's own width and height would
// stretch it to 720x576 square samples, 5:4).
vlc_options fit_into_box(const char* shape) {
    return {{"sout-transcode-vfilter", "canvas"},
            {"canvas-width", "720"},
            {"canvas-height", "576"},
            {"canvas-aspect", shape}};
}

// VLC's own reader of MPEG program streams loses the sound of an MPEG-1 one
// when it is AC-3 or DTS (a private stream it misreads), and then sends
// nothing at all: FFmpeg's reader, which the probe used, takes such files.
void read_program_stream_with_ffmpeg(playlist_block& block, const probe_result& probe) {
    if (probe.container == "mpeg" && (probe.audio_codec == "ac3" || probe.audio_codec == "dca"))
        block.add_option({"demux", "avformat"});
}

void video_block(playlist_block& block, const std::string& written, const probe_result* probe,
                 const build_settings& s) {
    if (probe && probe->recognised) {
        // A stream with nothing to transcode (AC-3 for the optical output)
        // still goes to the box, through the chain.
        if (probe->has_video || probe->has_audio) {
            block.add_option(transcode_to_stream_option());
            if (probe->has_video)
                block.add_options(make_video_transcode_options(probe->width, probe->height,
                                                               *s.video_bitrate.value, probe->sample_aspect));
            block.add_options(probed_audio_options(*probe, s));
            block.add_settings_lines(s.video_flags);
            read_program_stream_with_ffmpeg(block, *probe);
        }
    } else {
        block.add_options({transcode_to_stream_option(), {"sout-transcode-vcodec", "mp2v"}, s.video_bitrate});
        // The source's shape is not known: the wide one of today's films.
        block.add_options(fit_into_box("16:9"));
        fixed_audio_options(block, s);
        block.add_settings_lines(s.video_flags);
    }
    const size_t dot = written.rfind('.');
    if (dot != std::string::npos) {
        const std::string subtitles = written.substr(0, dot) + ".srt";
        if (classify_path(subtitles) == 0)
            block.add_options({{"sub-file", subtitles}, {"sout-transcode-soverlay", std::nullopt}});
    }
}

void audio_block(playlist_block& block, const probe_result* probe, const build_settings& s) {
    if (probe && probe->recognised) {
        // AC-3 for the optical output has no option of its own, and still
        // goes to the box through the chain.
        if (probe->has_audio) {
            block.add_option(transcode_to_stream_option());
            block.add_options(probed_audio_options(*probe, s));
            block.add_settings_lines(s.audio_flags);
            read_program_stream_with_ffmpeg(block, *probe);
        }
    } else {
        block.add_option(transcode_to_stream_option());
        fixed_audio_options(block, s);
        block.add_settings_lines(s.audio_flags);
    }
}

void picture_block(playlist_block& block, const std::string& written, const build_settings& s) {
    block.add_options({transcode_to_stream_option(), s.image_width, s.image_height, s.image_bitrate,
                       {"sout-transcode-vcodec", "mp2v"}});
    if (s.deinterlace)
        block.add_options({{"sout-transcode-vfilter", "deinterlace"}, {"sout-deinterlace-mode", "blend"}});
    block.add_option({"fake-file", written});
    block.add_settings_lines(s.image_flags);
    block.location = "fake:";
}

// Addresses VLC plays that an entry may name besides a local path: files,
// web and network streams, discs. Others (screen://, v4l2://, fd://, vlc://...)
// would make VLC capture, read or do what no media file asks.
constexpr std::string_view playable_schemes[] = {"file", "http", "https", "ftp", "rtsp", "mms", "mmsh",
                                                 "cdda", "dvdsimple", "dvd"};

// Whether the entry is a local path or an address VLC plays, one that stays
// one item line of the playlist: no line break, and no leading '#' or blank
// (VLC's reader skips blanks and takes a line that then begins with '#' for
// an option).
bool is_playlist_item(const std::string& path) {
    if (path.empty() || path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return false;
    if (path[0] == '/') return true;
    if (has_url_scheme(path)) {
        const std::string scheme = to_lower_ascii(std::string_view(path).substr(0, path.find(':')));
        for (std::string_view known : playable_schemes)
            if (scheme == known) return true;
        return false;
    }
    return path[0] != '#' && path[0] != ' ' && path[0] != '\t';
}

void log_probe(const probe_result* probe, media_kind kind, const std::string& written) {
    const char* w = written.c_str();
    if (!probe || !probe->recognised) {
        write_log(log_info, "File [%s] not recognized, basic playlist", w);
        return;
    }
    write_log(log_info, "File [%s] recognized, smart playlist", w);
    if (kind == media_video) {
        if (probe->has_video) write_log(log_info, "Video track found in : [%s]", w);
        else write_log(log_info, "No video stream in [%s]", w);
    }
    if (probe->has_audio) write_log(log_info, "Audio track found in : [%s]", w);
    else write_log(log_info, "No audio stream in [%s]", w);
}

}  // namespace

entry_fault playlist_entry_fault(const std::string& path) {
    if (!fits_one_line(path)) return entry_fault::line_break;
    if (!is_playlist_item(path)) return entry_fault::not_an_item;
    return get_media_kind(path) == media_none ? entry_fault::unknown_kind : entry_fault::none;
}

namespace {

// Writes the text as it stands; not reported when the file cannot be
// written.
void write_text_file(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// As the system's text mode writes a file: each LF as CR LF.
void write_crlf_file(const std::string& path, const std::string& text) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    write_text_file(path, crlf);
}

}  // namespace

std::string playlist_text(const playlist_blocks& blocks) {
    std::string text = "#EXTM3U\n";
    for (const playlist_block& block : blocks) {
        if (!block.info.empty()) text += "#EXTINF:" + block.info + "\n";
        for (const playlist_line& line : block.lines) {
            const settings_line* as_written = std::get_if<settings_line>(&line);
            text += (as_written ? as_written->text : playlist_option_line(std::get<vlc_option>(line))) + "\n";
        }
        text += block.location + "\n";
    }
    return text;
}

std::string write_playlist(const playlist_blocks& blocks) {
    playlist_turn turn;
    const std::string path = get_playlist_path();
    write_crlf_file(path, playlist_text(blocks));
    std::vector<vlc_item> items;
    for (const playlist_block& block : blocks) {
        if (std::optional<vlc_item> item = vlc_item_of(block)) items.push_back(std::move(*item));
        else write_log(log_warning, "[%s] ne peut être donné à VLC : laissé hors de sa liste",
                       log_excerpt(block.location).c_str());
    }
    write_text_file(get_vlc_items_path(), vlc_items_text(items));
    return path;
}

std::string get_playlist_path() { return get_server_temp_dir() + "quillstream.m3u"; }
std::string get_vlc_items_path() { return get_server_temp_dir() + "quillstream.items"; }

void remove_playlist_files() {
    playlist_turn turn;
    // Without the private folder the names would be those of the program's.
    if (get_server_temp_dir().empty()) return;
    for (const std::string& path : {get_playlist_path(), get_vlc_items_path()}) std::remove(path.c_str());
}

std::string playlist_display_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

vlc_options make_video_transcode_options(int width, int height, const std::string& bitrate,
                                         double sample_aspect) {
    vlc_options options = {{"sout-transcode-vcodec", "mp2v"}};
    if (width > 720 || height > 576) {
        write_log(log_info, "VideoWidth: [%d]", width);
        write_log(log_info, "VideoHeight: [%d]", height);
        // Nearer 16:9 or 4:3: the border between them is their geometric mean.
        const double shape = double(width) * sample_aspect / double(height);
        const vlc_options fitted = fit_into_box(shape >= std::sqrt(16.0 / 9.0 * 4.0 / 3.0) ? "16:9" : "4:3");
        options.insert(options.end(), fitted.begin(), fitted.end());
    }
    const vlc_value_setting rate = vlc_value_setting::video_bitrate;
    options.push_back(vlc_setting_option(rate, bitrate.empty() ? default_vlc_setting(rate) : bitrate));
    return options;
}

vlc_options make_audio_transcode_options(const std::string& codec, int sample_rate, int channels,
                                         const std::string& bitrate, const std::string& optical) {
    if (optical == "1" && codec == "ac3") return {};  // AC3 goes to the optical output unchanged
    vlc_options options = {{"sout-transcode-acodec", "mpga"}};
    const bool resampled = sample_rate != 44100 && sample_rate != 48000;
    if (resampled) {
        write_log(log_info, "AudioSamplerate: [%d]", sample_rate);
        options.push_back({"sout-transcode-samplerate", "44100"});
    }
    const bool down_mixed = optical == "0" && (channels > 2 || codec == "ac3");
    // VLC 3's MPEG audio encoder buries one channel in noise (a tone comes
    // out with broadband noise some 20 dB below it above 1.5 kHz, where two
    // channels leave it 60 dB below) and crashes VLC on resampled mono now
    // and then: mono goes out as stereo.
    const bool up_mixed = channels == 1;
    const vlc_value_setting rate = vlc_value_setting::audio_bitrate;
    options.push_back(vlc_setting_option(rate, bitrate.empty() ? default_vlc_setting(rate) : bitrate));
    if (down_mixed) write_log(log_info, "NbChannel: [%d], Optical: [%s]", channels, "false");
    if (down_mixed || up_mixed) options.push_back({"sout-transcode-channels", "2"});
    return options;
}

std::string build_playlist(const playlist_entries& entries, std::vector<std::string>* unreadable) {
    playlist_turn turn;
    write_log(log_info, "Début de construction de playlist");
    const build_settings s = read_build_settings();

    // Anything but a local path or a playable address could add option lines
    // of its own: such entries, and those of no media kind, write nothing.
    std::vector<media_kind> kinds(entries.size(), media_none);
    std::vector<size_t> to_probe;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (playlist_entry_fault(entries[i].path) != entry_fault::none) continue;
        kinds[i] = get_media_kind(entries[i].path);
        if (s.smart && (kinds[i] == media_video || kinds[i] == media_audio)) to_probe.push_back(i);
    }
    // Probing is most of a build's time: the files are probed side by side,
    // each exactly as one alone would be.
    std::vector<std::optional<probe_result>> probes(entries.size());
    work_on_cores(to_probe.size(), [&](size_t n) { probes[to_probe[n]] = probe_file(entries[to_probe[n]].path); });

    playlist_blocks blocks;
    for (size_t i = 0; i < entries.size(); ++i) {
        const playlist_entry& entry = entries[i];
        // Paths already use '/'; the written path is the entry path.
        const std::string& written = entry.path;
        write_log(log_info, "Ajout de [%s]", written.c_str());
        const media_kind kind = kinds[i];
        if (kind == media_none) continue;

        const probe_result* probe = probes[i] ? &*probes[i] : nullptr;
        if (kind == media_video || kind == media_audio) log_probe(probe, kind, written);
        if (unreadable && probe && !probe->recognised && written[0] == '/') unreadable->push_back(written);

        playlist_block& block = blocks.emplace_back();
        block.info = "0," + playlist_display_name(written);
        block.location = written;
        if (kind == media_image) {
            picture_block(block, written, s);
            continue;
        }
        if (kind == media_video) video_block(block, written, probe, s);
        else audio_block(block, probe, s);
        if (entry.start_time != 0) block.add_option({"start-time", std::to_string(entry.start_time)});
    }

    write_log(log_info, "Fin de construction de la playlist");
    return write_playlist(blocks);
}

}  // namespace qs
