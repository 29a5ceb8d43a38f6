/*
 * Builds one playlist block per track, in the order given. Each block transcodes the track to an
 * mpga stream at the given audio bitrate, selects the track, and uses the drive-and-track CD
 * address as its location.
 */
#include "cd_playlist.h"

#include "platform/disc_address.h"
#include "playback/vlc_option_list.h"
#include "playback/vlc_option_settings.h"

namespace qs::audiodisc {

playlist_blocks make_cd_playlist(const std::string& drive, const std::vector<int>& tracks,
                                 const std::string& audio_bitrate) {
    playlist_blocks blocks;
    for (int track : tracks) {
        playlist_block& block = blocks.emplace_back();
        block.info = "CD Audio";
        block.add_options({transcode_to_stream_option(),
                           vlc_setting_option(vlc_value_setting::audio_bitrate, audio_bitrate),
                           {"sout-transcode-acodec", "mpga"},
                           vlc_option_of(make_cd_track_option(track))});
        block.location = make_cd_address(drive, track);
    }
    return blocks;
}

}  // namespace qs::audiodisc
