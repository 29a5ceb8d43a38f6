#pragma once
// Benchmarks take their ports from the environment, so they can run beside
// other servers on known ports; a free port otherwise.
#include <cstdlib>
#include <string>

#include "support/fake_http_server.h"

namespace qs::bench {

inline int port_from(const char* variable) {
    const char* text = std::getenv(variable);
    if (text && *text) {
        char* end = nullptr;
        long port = std::strtol(text, &end, 10);
        if (*end == '\0' && port > 0 && port < 65536) return int(port);
    }
    return test::unused_tcp_port();
}

}  // namespace qs::bench
