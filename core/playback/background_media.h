#pragma once
// Background media: a picture (the skin's background, an album cover) shown
// by VLC while the user moves through the menus, stopped five seconds after
// it starts unless another play begins meanwhile. Also the two small entry
// points of the play path.
#include <functional>
#include <string>

namespace qs {

// Shows the picture or media file at path ('/' separators) in VLC. With wait,
// on the caller's thread: true when it plays or already did; false when other
// media was left playing (force false) or no VLC could be started; returns
// only once its stop was sent or given up (see background_stop.h). Without
// wait, the program's worker decides and plays it (background_requests.h) and
// the call returns true at once, before VLC is asked anything.
bool play_background_media(const std::string& path, bool force, bool wait);

// What asking for a picture came to.
enum class background_outcome {
    shown_already,  // VLC shows it
    left_playing,   // other media plays and force was false
    called_off,     // still_wanted said no
    no_vlc,         // no VLC could be started
    played,         // handed to VLC; its stop is the caller's to schedule
};

// What play_background_media decides and does, on the caller's thread, but
// for the stop. still_wanted is asked just before the picture is played.
background_outcome show_background_media(const std::string& path, bool force,
                                         const std::function<bool()>& still_wanted);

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
