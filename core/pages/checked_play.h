#pragma once
// A play a page asks for, checked on both sides of VLC: a file asked for in
// which FFmpeg reads nothing is not sent at all, and a file VLC stops on at
// once is not taken for a play. Each failure, like a VLC that cannot be
// started, ends the response with a page that says so (unplayable_page.h);
// the functions return once VLC plays, and the caller shows its page.
#include <string>

#include "playback/playlist.h"

namespace qs {

class http_request;

// Builds the entries' playlist and plays it. The file asked for (one of the
// entries; "" for none, a folder's play) must be one the probe reads.
void play_checked_entries(http_request& request, const playlist_entries& entries, const std::string& asked_file);

// Plays a playlist or an address as it is (a user's playlist, a disc's).
void play_checked_mrl(http_request& request, const std::string& mrl);

// The answer when no VLC could be started to play: a short message on the
// skin's blank page.
[[noreturn]] void show_vlc_start_failure(http_request& request);

}  // namespace qs
