#pragma once
// Playing an MRL (a playlist file, a media file or a VLC address) in the
// program's VLC, started for it when none answers.
#include <string>

#include "playback/playlist.h"

namespace qs {

// Makes VLC play the MRL: the playlist is emptied, the MRL added and its
// first item played; VLC is (re)started when none answers, with the MRL's
// items on its command line (vlc_start_items.h) when they can be given so.
// Every play first calls off a background picture's stop (background_stop.h).
// False when no VLC could be started (the reason is logged): nothing plays.
bool play_mrl(const std::string& mrl);

// Builds the playlist file of the entries and plays it (play_mrl), in one
// turn of the program's playlist lock; false as play_mrl.
bool play_entries(const playlist_entries& entries);

// Makes sure a VLC runs (ensure_vlc_running) on a thread of this module,
// returning at once; with an MRL, VLC then plays it: from its command line
// when it is started for it, else sent empty, add and play.
void start_vlc(const std::string& mrl);
// Waits until every start thread of this module has ended. Called before
// this module's code goes away (plug-in unload, server stop).
void wait_vlc_start_threads();

}  // namespace qs
