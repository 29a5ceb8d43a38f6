#pragma once
// Which elementary stream of VLC 3 carries each audio and subpicture stream of
// a DVD title played through a "dvdsimple:" address, so that the playlist
// can select the streams the user picked by their ids.
//
// VLC neither numbers the streams by the disc nor in the disc's order: it
// gives ids from 0 in the order it creates the streams. When it opens a
// title it creates the video (0), then, in the disc's order, each AC-3, LPCM
// and DTS audio stream and each subpicture stream that the title's program
// chain makes available; MPEG audio streams it only creates when their first
// packet is read, as is any stream the tables do not announce. So the ids of
// MPEG audio follow the order of their first packets in the title's first
// cell, which is read here too.
#include <string>
#include <vector>

namespace qs::videodisc {

struct vlc_stream_ids {
    // By the disc's stream number (as the DVD page numbers them); -1 for a
    // stream the title does not carry.
    std::vector<int> audio;
    std::vector<int> subpictures;
};

// The ids for title (from 1) of the disc at path. False when the disc or the
// title cannot be read.
bool read_vlc_stream_ids(const std::string& path, int title, vlc_stream_ids& ids);

}  // namespace qs::videodisc
