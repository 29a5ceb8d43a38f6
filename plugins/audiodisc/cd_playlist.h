#pragma once
// The playlist an audio CD plays from: each audio track of the disc, under
// the CD address VLC reports back (platform/disc_address.h), transcoded to
// MPEG audio.
#include <string>
#include <vector>

#include "playback/playlist_block.h"

namespace qs::audiodisc {

// The playlist's items, one a track; audio_bitrate is VLC/AudioBitrate.
playlist_blocks make_cd_playlist(const std::string& drive, const std::vector<int>& tracks,
                             const std::string& audio_bitrate);

}  // namespace qs::audiodisc
