#pragma once
// Background media: a picture (the skin's background, an album cover) shown
// by VLC while the user moves through the menus, stopped five seconds after
// it starts unless another play begins meanwhile. Also the two small entry
// points of the play path.
#include <string>

namespace qs {

// Shows the picture or media file at path ('/' separators) in VLC. With wait,
// on the caller's thread: true when it plays or already did; false when other
// media was left playing (force false) or no VLC could be started; returns
// only once its stop was sent or given up (see background_stop.h). Without
// wait, the program's worker decides and plays it (background_requests.h) and
// the call returns true at once, before VLC is asked anything.
bool play_background_media(const std::string& path, bool force, bool wait);

// What VLC's state says of showing a picture.
enum class background_decision {
    shown_already,  // VLC shows it
    left_playing,   // other media plays and force was false
    no_vlc,         // no VLC could be started
    to_play,        // a VLC runs and the picture is to be handed to it
};

// The first half of play_background_media: asks VLC what it plays and, when
// the picture is to be played, makes sure a VLC runs (starting one takes a
// while, and a play asked for meanwhile must still be able to call the
// picture off).
background_decision decide_background_media(const std::string& path, bool force);
// The second half: builds the picture's playlist and hands it to VLC, but for
// its stop; false when no VLC could be started.
bool hand_background_to_vlc(const std::string& path);

// The current skin's background picture as background media; false when the
// skin has none.
bool put_skin_background(bool force, bool wait);

// Plays one file from the given second through a one-entry smart playlist;
// false when no VLC could be started.
bool play_media_file(const std::string& path, int start_time);

// Empties the folder browser's numbered links (its do_clear_num_keys export,
// found in plugins/base/qs_folderview.so and kept once found).
void clear_folder_num_keys();

}  // namespace qs
