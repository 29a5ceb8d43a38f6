#pragma once
// The port of VLC's stream output, as the box reaches it. The settings name
// it (VLC/Options); tests move it through the environment, never a setting.
#include <string>
#include <vector>

namespace qs {

// With the environment's stream port (vlc_stream_port, net/local_ports.h:
// QS_VLC_STREAM_PORT set to a port number) and the http access chosen
// ("--sout-standard-access=http", or https), every destination
// "--sout-standard-dst=[<host>][:<port>][/path]" gets that port, its host and
// path kept. A destination that is a path alone, and every destination of
// another access (a file, UDP), stays as it is; so do all of them without
// the variable, or with a value that is not a port. Either option may also
// be written as two words ("--sout-standard-dst" "<value>").
void move_stream_port(std::vector<std::string>& words);

}  // namespace qs
