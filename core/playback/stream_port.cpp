#include "playback/stream_port.h"

#include <cstdlib>

#include "base/decimal.h"

namespace qs {

void move_stream_port(std::vector<std::string>& words) {
    const char* text = std::getenv("QS_VLC_STREAM_PORT");
    if (!text) return;
    int64_t port = decimal_value(text);
    if (port < 1 || port > 65535) return;
    const std::string option = "--sout-standard-dst=";
    for (std::string& word : words) {
        if (word.compare(0, option.size(), option) != 0) continue;
        // host:port, then an optional path; a host without a port gets one.
        size_t path = word.find('/', option.size());
        size_t end = path == std::string::npos ? word.size() : path;
        size_t colon = word.rfind(':', end);
        size_t host_end = colon != std::string::npos && colon >= option.size() ? colon : end;
        word.replace(host_end, end - host_end, ":" + std::to_string(port));
    }
}

}  // namespace qs
