#pragma once
// "/play" and "/slideshow": a file or folder picked on the box becomes a
// playlist that VLC plays; the answer is the playback page.
#include "playback/playlist.h"
#include "server/static_files.h"

namespace qs {

class http_request;

// One play request: a file_target whose fs_path holds the decoded target
// path.
struct play_target : file_target {
    bool slideshow = false;

    explicit play_target(http_request& r) : file_target(r) {}

    // Fills type, fs_path and slideshow from the request URI.
    void resolve_play_target();
    // The whole page; ends the response.
    [[noreturn]] void start_playback();
    // The entries of a file or folder target, by the Playlists settings (a
    // clicked audio file first shows its album cover).
    void collect_entries(playlist_entries& entries);
};

[[noreturn]] void handle_play_request(http_request& request);

// Whether the candidate is another episode of the target's series: the paths
// part at a digit in both, neither at its last character.
bool is_same_series(const std::string& target, const std::string& candidate);

// Shows the folder's album cover (or the skin's background) in VLC and
// returns once it has been shown. folder ends with '/'.
void show_album_cover(const std::string& folder);

}  // namespace qs
