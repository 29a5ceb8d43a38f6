#pragma once
// The playlist an audio CD plays from: each audio track of the disc, under
// the CD address VLC reports back (platform/disc_address.h), transcoded to
// MPEG audio.
#include <string>
#include <vector>

namespace qs::audiodisc {

// The playlist's lines, each ended by LF; audio_bitrate is VLC/AudioBitrate.
std::string make_cd_playlist(const std::string& drive, const std::vector<int>& tracks,
                             const std::string& audio_bitrate);

}  // namespace qs::audiodisc
