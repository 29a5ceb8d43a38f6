#include "cd_playlist.h"

#include "platform/disc_address.h"

namespace qs::audiodisc {

playlist_blocks make_cd_playlist(const std::string& drive, const std::vector<int>& tracks,
                                 const std::string& audio_bitrate) {
    playlist_blocks blocks;
    for (int track : tracks) {
        playlist_block& block = blocks.emplace_back();
        block.info = "CD Audio";
        block.add_option("sout=#transcode:std");
        block.add_option("sout-transcode-ab=" + audio_bitrate);
        block.add_option("sout-transcode-acodec=mpga");
        block.add_option(make_cd_track_option(track));
        block.location = make_cd_address(drive, track);
    }
    return blocks;
}

}  // namespace qs::audiodisc
