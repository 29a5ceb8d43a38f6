#pragma once
// One TCP connection of the CD database client.
#include <sys/socket.h>

#include <string>

namespace qs {

class cddb_socket {
public:
    cddb_socket() = default;
    ~cddb_socket() { close(); }
    cddb_socket(const cddb_socket&) = delete;
    cddb_socket& operator=(const cddb_socket&) = delete;

    // Connects to the host's addresses in turn, each attempt bounded by
    // timeout_ms. With public_only, loopback, private, link-local and
    // unspecified addresses are never tried, so a site list cannot send the
    // client into the local network.
    bool connect(const std::string& host, int port, int timeout_ms, bool public_only);
    // The whole text with MSG_NOSIGNAL; false on a send error.
    bool send_all(const std::string& text);
    // 1 readable, 0 time-out, -1 error.
    int wait_readable(int timeout_ms);
    // Bytes received, 0 when the peer closed, -1 on an error.
    long receive(char* buffer, size_t size);
    void close();
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Whether an address (sockaddr of AF_INET or AF_INET6) is one a site of the
// public CD database service may have.
bool is_public_address(const sockaddr* address);

}  // namespace qs
