#pragma once
// The ports of this machine that the program serves and drives: its own, and
// its VLC's HTTP interface and stream output. Each has its usual value; tests
// and side-by-side runs move them through the environment, never a setting,
// and this is the one reader of those variables.
namespace qs {

// The main program's port: QS_HTTP_PORT, else 8080; -1 when the variable
// holds anything but a port number, which the program refuses at start.
int local_http_port();

// VLC's HTTP interface: QS_VLC_HTTP_PORT, else 8081 (also when the variable
// holds no port number).
int vlc_http_port();

// VLC's stream output as the box reaches it: QS_VLC_STREAM_PORT; 0 when the
// variable is unset or holds no port number, and the settings' port stands.
int vlc_stream_port();

}  // namespace qs
