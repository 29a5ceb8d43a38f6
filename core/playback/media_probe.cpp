/*
 * Probes one media file with FFmpeg and fills the public fields of a media_probe. The constructor
 * opens the file, reads its stream information, then copies container metadata and, stream by
 * stream, the codec and shape of video and audio streams; a later stream of the same kind
 * overwrites an earlier one. The opened format context is kept until the destructor closes it. Any
 * failure before stream information is read leaves recognised false and the fields at their
 * defaults.
 */
#include "playback/media_probe.h"

#include "base/paths.h"

#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace qs {
namespace {

// Empty both when the key is absent and when its value is null; the lookup ignores letter case.
std::string metadata_text(AVDictionary* metadata, const char* key) {
    AVDictionaryEntry* e = av_dict_get(metadata, key, nullptr, 0);
    return e && e->value ? e->value : "";
}

// Bit rate of a raw PCM stream, which containers seldom state.
int64_t pcm_bit_rate(const AVCodecParameters* par) {
    // Bytes-free rate per second: samples per second times channels, e.g. 44100 Hz stereo S16LE
    // gives 88200 × 16 = 1411200 bit/s.
    const int64_t frame = int64_t(par->sample_rate) * par->ch_layout.nb_channels;
    switch (par->codec_id) {
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_U16LE:
    case AV_CODEC_ID_PCM_U16BE:
        return frame * 16;
    case AV_CODEC_ID_PCM_S8:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_MULAW:
    case AV_CODEC_ID_PCM_ALAW:
        return frame * 8;
    default:
        return par->bit_rate;
    }
}

std::string format_duration(int64_t duration) {
    // The duration is in microseconds; 3725500000 gives s = 3725, u = 500000 and the text
    // "01:02:05.5", one digit of tenths.
    const long long s = duration / 1000000, u = duration % 1000000;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%01lld", s / 3600, (s / 60) % 60, s % 60,
                  u * 10 / 1000000);
    return text;
}

}  // namespace

media_probe::media_probe(const std::string& path) {
    // Opening a named pipe or a device would block the build for ever.
    if (classify_path(path) != path_file) return;
    if (avformat_open_input(&format_context, path.c_str(), nullptr, nullptr) < 0) {
        // Kept null so the destructor closes nothing.
        format_context = nullptr;
        return;
    }
    // The context stays open here and is closed by the destructor.
    if (avformat_find_stream_info(format_context, nullptr) < 0) return;
    recognised = true;

    AVFormatContext* ic = format_context;
    container = ic->iformat && ic->iformat->name ? ic->iformat->name : "";
    title = metadata_text(ic->metadata, "title");
    author = metadata_text(ic->metadata, "author");
    if (author.empty()) author = metadata_text(ic->metadata, "artist");
    copyright = metadata_text(ic->metadata, "copyright");
    comment = metadata_text(ic->metadata, "comment");
    album = metadata_text(ic->metadata, "album");
    std::string date = metadata_text(ic->metadata, "year");
    if (date.empty()) date = metadata_text(ic->metadata, "date");
    // Leading digits only: "2004-05-06" gives 2004, an empty or non-numeric date 0.
    year = std::atoi(date.c_str());
    genre = metadata_text(ic->metadata, "genre");

    const size_t dot = path.rfind('.');
    // No dot leaves the extension empty.
    if (dot != std::string::npos) extension = path.substr(dot + 1);

    if (ic->duration != AV_NOPTS_VALUE) duration = format_duration(ic->duration);

    const bool show_ids = ic->iformat && (ic->iformat->flags & AVFMT_SHOW_IDS);
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVStream* st = ic->streams[i];
        const AVCodecParameters* par = st->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
        if (!decoder) break;  // the streams found so far stay recorded
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            has_video = true;
            video_codec = decoder->name;
            const char* pix = par->format >= 0 ? av_get_pix_fmt_name(AVPixelFormat(par->format)) : nullptr;
            pixel_format = pix ? pix : "";
            // Starts as the whole file's rate; each audio stream's kbps is then taken off it.
            video_kbps = ic->bit_rate > 0 ? int(ic->bit_rate / 1000) : 0;
            // The average rate when known, otherwise the stream's base rate; 0 when neither is a
            // positive fraction.
            AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            frame_rate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
            width = par->width;
            height = par->height;
            AVRational sample = par->sample_aspect_ratio;
            sample_aspect = sample.num > 0 && sample.den > 0 ? av_q2d(sample) : 1;
            // Stream ids only when the format shows them: decimal here, hexadecimal for audio.
            video_pid = show_ids ? std::to_string(st->id) : "";
            video_language = metadata_text(st->metadata, "language");
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            has_audio = true;
            audio_codec = decoder->name;
            audio_kbps = int(pcm_bit_rate(par) / 1000);
            video_kbps -= audio_kbps;
            sample_rate = par->sample_rate;
            channels = par->ch_layout.nb_channels;
            if (show_ids) {
                char pid[16];
                std::snprintf(pid, sizeof pid, "0x%x", unsigned(st->id));
                audio_pid = pid;
            } else {
                audio_pid.clear();
            }
            audio_language = metadata_text(st->metadata, "language");
        }
    }
}

media_probe::~media_probe() {
    if (format_context) avformat_close_input(&format_context);
}

}  // namespace qs
