#pragma once
// Commands to the player: any command word of VLC's control page, where
// "close" and "shutdown" close the player whole.
#include <string>

namespace qs {

// Closes the player: the process's slideshow (whichever module runs it) is
// stopped and a background picture's stop called off first, VLC is sent
// "shutdown", then its process is ended, even when it obeyed (it may hang on
// its way out). True when VLC took the command (send_vlc_command).
bool close_vlc();

// "close" and "shutdown": close_vlc. Any other command goes to VLC as it is
// (send_vlc_command: callers encode arguments); true when VLC took it. The
// process's slideshow follows the player: "stop" ends it first; "pause"
// holds it (or lets it go, as VLC's pause toggles) before VLC pauses, so no
// "next" lands on a paused picture; "play", "next" and "previous", which VLC
// plays on from, let it go.
bool run_vlc_command_http(const std::string& command);

}  // namespace qs
