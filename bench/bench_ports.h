#pragma once
// Benchmarks take their ports from the environment, so they can run beside
// other servers on known ports; a free port otherwise.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace qs::bench {

// A port nothing listens on at the time of the call. A benchmark runs alone,
// so the number is still free when its server binds it.
inline int free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bool found = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    if (fd >= 0) ::close(fd);
    if (!found) throw std::runtime_error("cannot find a free port");
    return ntohs(address.sin_port);
}

inline int port_from(const char* variable) {
    const char* text = std::getenv(variable);
    if (text && *text) {
        char* end = nullptr;
        long port = std::strtol(text, &end, 10);
        if (*end == '\0' && port > 0 && port < 65536) return int(port);
    }
    return free_port();
}

}  // namespace qs::bench
