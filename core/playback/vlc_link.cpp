#include "playback/vlc_link.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/errors.h"
#include "net/http_client.h"
#include "net/local_ports.h"
#include "base/random_text.h"
#include "playback/server_folder.h"
#include "util/log.h"
#include "util/settings.h"

namespace qs {

namespace {

// 5 s for one HTTP command; the same 5 s, in milliseconds for poll, bounds each RC wait: the
// connect, each blocked send and each read of the drain.
constexpr int command_timeout_seconds = 5;
constexpr int rc_timeout_ms = 5000;

// Closes the socket on every way out of run_vlc_command_rc, the throws of rc_failure included; a
// negative descriptor from a failed socket() is not closed.
class socket_guard {
public:
    explicit socket_guard(int fd) : fd_(fd) {}
    ~socket_guard() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads errno when it throws, so each caller sets errno first (ENAMETOOLONG, ETIMEDOUT, the
// SO_ERROR value), e.g. "VLC RC: connect: " followed by strerror(ETIMEDOUT).
void rc_failure(const char* what) {
    throw estream(std::string("VLC RC: ") + what + ": " + std::strerror(errno));
}

// An EINTR restarts poll with the full timeout. False on a timeout (errno set to ETIMEDOUT) or on
// a poll error (poll's errno).
bool wait_writable(int fd) {
    pollfd p{fd, POLLOUT, 0};
    int r;
    do {
        r = ::poll(&p, 1, rc_timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r == 0) errno = ETIMEDOUT;
    return r > 0;
}

// libcurl's user:password for VLC: an empty user name and our password.
std::string vlc_credentials() {
    // libcurl's "user:password" form with an empty user.
    std::string credentials(1, ':');
    return credentials.append(vlc_http_password());
}

}  // namespace

std::string vlc_page_url(const std::string& page) {
    return "http://127.0.0.1:" + std::to_string(vlc_http_port()) + "/" + page;
}

std::string vlc_rc_socket_path() { return get_server_temp_dir() + "vlc-rc"; }

std::string vlc_http_password() {
    return read_setting(settings_file, "VLC", "HttpPassword", "");
}

// Writes only when the setting reads empty, so a password already stored is kept.
void ensure_vlc_http_password() {
    if (!vlc_http_password().empty()) return;
    std::string secret = random_hex_text(16);
    if (secret.empty()) return;  // no randomness: leave it unset rather than weak
    write_setting(settings_file, "VLC", "HttpPassword", secret);
}

// *status is set even for a 401, so a caller can tell a refused password from no answer.
std::string fetch_vlc_page(const std::string& page, int timeout_seconds, long* status) {
    http_answer answer;
    std::string body = fetch_url(vlc_page_url(page), timeout_seconds, vlc_credentials(), &answer);
    if (status) *status = answer.status;
    // A refused password is no answer: the 401 page is not VLC's page.
    return answer.status == 401 ? std::string() : body;
}

bool send_vlc_command(const std::string& command, bool log_failure) {
    write_log(log_info, "Commande VLC émise via HTTP: [%s]", log_excerpt(command).c_str());
    http_answer answer;
    // The command goes into the URL unencoded.
    bool ok = touch_url(vlc_page_url("control.html?control=" + command), command_timeout_seconds,
                        vlc_credentials(), &answer);
    // VLC refused our password: the command was not run.
    if (answer.status == 401) ok = false;
    // VLC quits before its answer goes out: a connection closed unanswered
    // is VLC obeying.
    if (command == "shutdown" && answer.closed_unanswered) ok = true;
    if (!ok && log_failure) log_failed_vlc_command();
    return ok;
}

void log_failed_vlc_command() {
    write_log(log_error, "La commande VLC n'a pu être émise. La liaison HTTP est peut-être rompue.");
}

bool run_vlc_command_rc(const std::string& command) {
    write_log(log_info, "Commande VLC émise via RC: [%s]", log_excerpt(command).c_str());
    const std::string path = vlc_rc_socket_path();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its NUL. An empty path (no private folder) or one that does
    // not fit fails as ENAMETOOLONG before any socket is made.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        rc_failure("connect");
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking so that connect and send cannot wait past the timeout; close-on-exec so that no
    // process started later inherits the socket.
    socket_guard fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) rc_failure("socket");
    // With EINPROGRESS, the socket turns writable when the connect ends, and SO_ERROR then gives
    // its result.
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) rc_failure("connect");
        if (!wait_writable(fd.get())) rc_failure("connect");
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) {
            errno = error;
            rc_failure("connect");
        }
    }
    std::string line = command + "\r\n";
    size_t sent = 0;
    while (sent < line.size()) {
        // Loops over partial sends. MSG_NOSIGNAL turns a socket VLC has closed into an EPIPE error
        // instead of a SIGPIPE. A return of 0 counts as a failure.
        ssize_t n = ::send(fd.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!wait_writable(fd.get())) rc_failure("send");
        } else {
            rc_failure("send");
        }
    }
    // Close only after VLC has taken the line: closing with its greeting
    // unread would reset the connection, and VLC could lose the command.
    ::shutdown(fd.get(), SHUT_WR);
    char drain[512];
    pollfd p{fd.get(), POLLIN, 0};
    // Reads until VLC closes (recv gives 0), an error, or 5 s of silence; each poll waits a fresh
    // 5 s.
    while (::poll(&p, 1, rc_timeout_ms) > 0 && ::recv(fd.get(), drain, sizeof drain, 0) > 0) {
    }
    // Every failure throws, so only success returns.
    return true;
}

}  // namespace qs
