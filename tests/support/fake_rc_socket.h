#pragma once
// A stand-in for VLC's RC interface: a Unix socket at a path that takes
// connections one after the other, greets each as VLC does (when given a
// greeting) and keeps every byte it sends until it closes.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qs::test {

class fake_rc_socket {
public:
    explicit fake_rc_socket(const std::string& path, std::string greeting = "");
    ~fake_rc_socket();
    fake_rc_socket(const fake_rc_socket&) = delete;
    fake_rc_socket& operator=(const fake_rc_socket&) = delete;

    // What each closed connection sent, in order.
    std::vector<std::string> received() const;
    // Waits until that many connections have closed; false when time ran out.
    bool wait_for_connections(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    // The CR LF-ended lines of every closed connection, in order.
    std::vector<std::string> lines() const;

private:
    void run();

    int fd_ = -1;
    std::string path_;
    std::string greeting_;
    std::thread thread_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<std::string> received_;  // guarded by lock_
};

}  // namespace qs::test
