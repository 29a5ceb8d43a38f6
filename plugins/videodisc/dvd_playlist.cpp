#include "dvd_playlist.h"

#include "util/settings.h"

namespace qs::videodisc {

dvd_playlist_settings read_dvd_playlist_settings() {
    return {read_setting(settings_file, "Settings", "OpticalOutput", "0"),
            read_setting(settings_file, "VLC", "AudioBitrate", "256"),
            read_setting(settings_file, "VLC", "VideoBitrate", "4800")};
}

playlist_block make_dvd_playlist(const std::string& item, bool disc, const dvd_stream_choice& streams,
                                 const dvd_playlist_settings& settings) {
    playlist_block block;
    block.add_option("sout=#transcode:std");
    if (settings.optical_output == "0") {
        block.add_option("sout-transcode-ab=" + settings.audio_bitrate);
        block.add_option("sout-transcode-acodec=mpga");
        block.add_option("sout-transcode-channels=2");
    }
    if (streams.subtitles) {
        block.add_option("sout=#transcode{scale=1,soverlay}:duplicate{dst=std{mux=ts}}");
        block.add_option("sout-transcode-soverlay");
        block.add_option("sout-transcode-vb=" + settings.video_bitrate);
        block.add_option("sout-transcode-vcodec=mp2v");
        block.add_option("sout-transcode-vt=1000000");
    }
    if (disc) {
        // VLC's own track numbers follow neither the disc's numbers nor its
        // order: the streams are chosen by the ids VLC gives them.
        block.add_option("no-sout-all");
        if (streams.audio_id >= 0) block.add_option("audio-track-id=" + std::to_string(streams.audio_id));
        if (streams.subtitle_id >= 0) block.add_option("sub-track-id=" + std::to_string(streams.subtitle_id));
    }
    block.location = item;
    return block;
}

}  // namespace qs::videodisc
