#pragma once
// Whether VLC plays what it was just given. A file VLC stops on at once (one
// it cannot open, or in which it finds nothing to play) is not taken for a
// play: the pages say so, with VLC's own reason, read from its messages
// (vlc.log) of that play only.
#include <string>

namespace qs {

// Notes where VLC's messages stand before a play is sent (play_mrl does):
// the reason of a failure is read from what VLC wrote since. One note for the
// program (a process slot), whichever module plays or reads it.
void note_vlc_messages_before_play();

// VLC's reason for stopping on what it was given since that note: the first
// message of its reading (the file, its demuxer, FFmpeg's) that says what
// went wrong; "" when it wrote none.
std::string vlc_failure_reason();

// What the user is told of a file VLC stopped on at once, with VLC's reason
// ("" when it gave none), cut to a few lines of the screen.
std::string vlc_stop_explanation(const std::string& vlc_reason);

struct play_verdict {
    bool stopped_at_once = false;
    std::string path;    // the item VLC stopped on (a path or a VLC address)
    std::string reason;  // vlc_failure_reason(), "" when VLC gave none
};

// Waits until VLC has opened and read from what it was just given, or has
// stopped on it without reading anything; bounded by a few seconds, after
// which the play counts as going (a stream may take that long). A play VLC
// opens costs only the time VLC takes to open it.
play_verdict check_play_start();

}  // namespace qs
