#include "dvd_playlist.h"

#include "util/settings.h"

namespace qs::videodisc {

namespace {

void option(std::string& out, const std::string& text) { out += "#EXTVLCOPT:" + text + "\n"; }

}  // namespace

dvd_playlist_settings read_dvd_playlist_settings() {
    return {read_setting(settings_file, "Settings", "OpticalOutput", "0"),
            read_setting(settings_file, "VLC", "AudioBitrate", "256"),
            read_setting(settings_file, "VLC", "VideoBitrate", "4800")};
}

std::string make_dvd_playlist(const std::string& item, bool disc, const dvd_stream_choice& streams,
                              const dvd_playlist_settings& settings) {
    std::string out = "#EXTM3U\n";
    if (settings.optical_output == "0") {
        option(out, "sout=#transcode:std");
        option(out, "sout-transcode-ab=" + settings.audio_bitrate);
        option(out, "sout-transcode-acodec=mpga");
        option(out, "sout-transcode-channels=2");
    }
    if (streams.subtitles) {
        option(out, "sout=#transcode{scale=1,soverlay}:duplicate{dst=std{mux=ts}}");
        option(out, "sout-transcode-soverlay");
        option(out, "sout-transcode-vb=" + settings.video_bitrate);
        option(out, "sout-transcode-vcodec=mp2v");
        option(out, "sout-transcode-vt=1000000");
    }
    if (disc) {
        // VLC's own track numbers follow neither the disc's numbers nor its
        // order: the streams are chosen by the ids VLC gives them.
        option(out, "no-sout-all");
        if (streams.audio_id >= 0) option(out, "audio-track-id=" + std::to_string(streams.audio_id));
        if (streams.subtitle_id >= 0) option(out, "sub-track-id=" + std::to_string(streams.subtitle_id));
    }
    out += item + "\n";
    return out;
}

}  // namespace qs::videodisc
