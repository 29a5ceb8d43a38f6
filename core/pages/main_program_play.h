#pragma once
// How a plug-in plays a playlist it wrote itself: the main program plays it
// through its /tools page, so the box's later commands reach the VLC it
// controls; only when the main program does not answer does the plug-in's
// own copy of the playback code drive VLC.
#include <string>

namespace qs {

class http_request;

// Has the main program play the playlist file (/tools/run_playlist); when it
// does not answer, closes VLC and plays the file through this module.
void play_through_main_program(const std::string& playlist);

// Sets the main program's page mode to the play page and answers with the
// play page rendered by this module.
[[noreturn]] void answer_with_play_page(http_request& request);

}  // namespace qs
