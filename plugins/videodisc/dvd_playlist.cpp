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

std::string make_dvd_playlist(const std::string& item, int lang, int sub, const dvd_playlist_settings& settings) {
    std::string out = "#EXTM3U\n";
    if (settings.optical_output == "0") {
        option(out, "sout=#transcode:std");
        option(out, "sout-transcode-ab=" + settings.audio_bitrate);
        option(out, "sout-transcode-acodec=mpga");
        option(out, "sout-transcode-channels=2");
    }
    if (sub != -1) {
        option(out, "sout=#transcode{scale=1,soverlay}:duplicate{dst=std{mux=ts}}");
        option(out, "sout-transcode-soverlay");
        option(out, "sout-transcode-vb=" + settings.video_bitrate);
        option(out, "sout-transcode-vcodec=mp2v");
        option(out, "sout-transcode-vt=1000000");
    }
    option(out, "audio-track=" + std::to_string(lang));
    option(out, "sub-track=" + std::to_string(sub));
    out += item + "\n";
    return out;
}

}  // namespace qs::videodisc
