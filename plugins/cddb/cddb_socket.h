#pragma once
// One TCP connection of the CD database client.
#include <sys/socket.h>

#include <string>
#include <vector>

namespace qs {

class cddb_socket {
public:
    cddb_socket() = default;
    ~cddb_socket() { close(); }
    cddb_socket(const cddb_socket&) = delete;
    cddb_socket& operator=(const cddb_socket&) = delete;

    // Connects to the host's addresses in turn, each attempt bounded by
    // timeout_ms. Only the addresses the policy of outside fetches allows are
    // tried (util/outside_fetch.h): anywhere for an allowed host, outside
    // this machine and its network for any other, so neither a setting nor a
    // site list can send the client inside.
    bool connect(const std::string& host, int port, int timeout_ms, const std::vector<std::string>& allowed_hosts);
    // Why the policy refused an address of the last connect, "" when it
    // refused none (util/outside_fetch.h, outside_refusal).
    const std::string& refusal() const { return refusal_; }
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
    std::string refusal_;
};

}  // namespace qs
