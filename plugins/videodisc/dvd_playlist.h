#pragma once
// The playlist a DVD is played from: one disc address with VLC options for
// the chosen audio and subtitle streams and for the transcoding.
#include <string>

#include "playback/playlist_block.h"

namespace qs::videodisc {

struct dvd_playlist_settings {
    std::string optical_output;  // Settings/OpticalOutput: "0" transcodes the audio
    std::string audio_bitrate;   // VLC/AudioBitrate
    std::string video_bitrate;   // VLC/VideoBitrate
};
dvd_playlist_settings read_dvd_playlist_settings();

// The streams of the item to play: VLC's ids of the chosen audio and
// subtitle streams (-1: none chosen, or VLC's own choice), and whether the
// user chose subtitles at all.
struct dvd_stream_choice {
    int audio_id = -1;
    int subtitle_id = -1;
    bool subtitles = false;
};

// The playlist's one item: the audio transcoding when the optical output is
// "0", else the streams sent to the box as they are (AC-3 for the optical
// output); the video transcoding with the subtitles burnt in when subtitles
// are chosen; then, for a disc, only the chosen streams into the stream (VLC
// would send every one); and the item's address.
playlist_block make_dvd_playlist(const std::string& item, bool disc, const dvd_stream_choice& streams,
                                 const dvd_playlist_settings& settings);

}  // namespace qs::videodisc
