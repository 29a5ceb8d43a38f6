#include "net/local_ports.h"

#include <algorithm>
#include <cstdlib>

#include "base/decimal.h"

namespace qs {

namespace {

// The port the variable names: 0 when it is unset, -1 when it holds anything
// but a port number.
int environment_port(const char* variable) {
    const char* text = std::getenv(variable);
    if (!text) return 0;
    const int64_t port = decimal_value(text);
    return port >= 1 && port <= 65535 ? int(port) : -1;
}

}  // namespace

int local_http_port() {
    const int port = environment_port("QS_HTTP_PORT");
    return port == 0 ? 8080 : port;
}

int vlc_http_port() {
    const int port = environment_port("QS_VLC_HTTP_PORT");
    return port > 0 ? port : 8081;
}

int vlc_stream_port() { return std::max(environment_port("QS_VLC_STREAM_PORT"), 0); }

}  // namespace qs
