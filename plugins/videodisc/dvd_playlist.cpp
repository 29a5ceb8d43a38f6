/*
 * Builds the single playlist entry for a DVD or a file. read_dvd_playlist_settings gathers the
 * optical-output switch and the two VLC bitrates from the settings. make_dvd_playlist turns these
 * and the chosen streams into VLC options in a fixed order, then sets the item's address last.
 */
#include "dvd_playlist.h"

#include "playback/vlc_option_list.h"
#include "playback/vlc_option_settings.h"
#include "util/settings.h"

namespace qs::videodisc {

dvd_playlist_settings read_dvd_playlist_settings() {
    return {read_setting(settings_file, "Settings", "OpticalOutput", "0"),
            read_vlc_setting(vlc_value_setting::audio_bitrate), read_vlc_setting(vlc_value_setting::video_bitrate)};
}

playlist_block make_dvd_playlist(const std::string& item, bool disc, const dvd_stream_choice& streams,
                                 const dvd_playlist_settings& settings) {
    playlist_block block;
    block.add_option(transcode_to_stream_option());
    // Any value other than exactly "0" leaves the audio untouched.
    if (settings.optical_output == "0")
        block.add_options({vlc_setting_option(vlc_value_setting::audio_bitrate, settings.audio_bitrate),
                           {"sout-transcode-acodec", "mpga"},
                           {"sout-transcode-channels", "2"}});
    // The subtitle overlay comes with a video transcode to MPEG-2, so the video bitrate is set
    // only when subtitles are chosen.
    if (streams.subtitles)
        block.add_options({{"sout", "#transcode{scale=1,soverlay}:duplicate{dst=std{mux=ts}}"},
                           {"sout-transcode-soverlay", std::nullopt},
                           vlc_setting_option(vlc_value_setting::video_bitrate, settings.video_bitrate),
                           {"sout-transcode-vcodec", "mp2v"},
                           {"sout-transcode-vt", "1000000"}});
    if (disc) {
        // VLC's own track numbers follow neither the disc's numbers nor its
        // order: the streams are chosen by the ids VLC gives them.
        block.add_option({"no-sout-all", std::nullopt});
        // An id of -1 adds no option, which leaves the choice of that stream to VLC.
        if (streams.audio_id >= 0) block.add_option({"audio-track-id", std::to_string(streams.audio_id)});
        if (streams.subtitle_id >= 0) block.add_option({"sub-track-id", std::to_string(streams.subtitle_id)});
    }
    block.location = item;
    return block;
}

}  // namespace qs::videodisc
