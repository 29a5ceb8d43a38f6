#pragma once
// One play at a time, program-wide: writing the playlist file, adding it to
// VLC and playing it run under one lock, whichever module (the program, a
// plug-in's copy of the core) does them, so page views at once never write
// the file while another's is being added, nor empty VLC between another's
// add and play. The lock lives in a slot the executable exports
// (playback/process_slots.h); it is recursive, so a play inside a held turn
// takes it again.
namespace qs {

// Holds the lock for a scope.
class playlist_turn {
public:
    playlist_turn();
    ~playlist_turn();
    playlist_turn(const playlist_turn&) = delete;
    playlist_turn& operator=(const playlist_turn&) = delete;
};

}  // namespace qs
