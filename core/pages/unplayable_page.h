#pragma once
// The answer to a play that nothing would play: a file whose name no playlist
// line can carry, whose kind is in no list or in which FFmpeg reads nothing,
// a folder with nothing to play, a file VLC stopped on at once. The skin's
// message page names it and says why, with a link back to its folder; the
// log says the same. Nothing is sent to VLC after it: a page that looked
// like a play would show nothing playing.
#include <string>

#include "playback/playlist.h"

namespace qs {

class http_request;

// The page for a file (or a disc's folder) with that fault; ends the response.
[[noreturn]] void show_unplayable(http_request& request, const std::string& path, entry_fault why);

// The page for a file (or a VLC address) VLC stopped on at once, with VLC's
// reason ("" when it gave none); ends the response.
[[noreturn]] void show_stopped_by_vlc(http_request& request, const std::string& path, const std::string& vlc_reason);

// Ends the response with that page when the file would put no item into
// the playlist; returns when it would.
void refuse_unplayable_file(http_request& request, const std::string& path);

// Ends the response with that page when none of the entries gathered for the
// target (a folder, or a file and its neighbours) would play; returns when
// one would. For a slideshow the entries are the folder's pictures.
void refuse_nothing_to_play(http_request& request, const std::string& target, bool target_is_folder,
                            bool slideshow, const playlist_entries& entries);

}  // namespace qs
