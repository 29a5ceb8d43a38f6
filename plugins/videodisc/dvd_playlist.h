#pragma once
// The playlist a DVD is played from: one disc address with VLC options for
// the chosen audio and subtitle streams and for the transcoding.
#include <string>

namespace qs::videodisc {

struct dvd_playlist_settings {
    std::string optical_output;  // Settings/OpticalOutput: "0" transcodes the audio
    std::string audio_bitrate;   // VLC/AudioBitrate
    std::string video_bitrate;   // VLC/VideoBitrate
};
dvd_playlist_settings read_dvd_playlist_settings();

// The playlist's lines, each ended by LF: the audio transcoding unless the
// optical output is on, the video transcoding with the subtitles burnt in
// when a subtitle stream (sub >= 0) is chosen, the two streams, the item.
std::string make_dvd_playlist(const std::string& item, int lang, int sub, const dvd_playlist_settings& settings);

}  // namespace qs::videodisc
