#pragma once
// The port of VLC's stream output, as the box reaches it. The settings name
// it (VLC/Options); tests move it through the environment, never a setting.
#include <string>
#include <vector>

namespace qs {

// With QS_VLC_STREAM_PORT set to a port number, every option word
// "--sout-standard-dst=<host>:<port>[/path]" gets that port; without it, or
// with a value that is not a port, the words stay as they are.
void move_stream_port(std::vector<std::string>& words);

}  // namespace qs
