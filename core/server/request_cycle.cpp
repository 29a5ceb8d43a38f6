// One request on a connection: overload answer, parsing, the hand-off to the
// dispatcher the program gave, and the end of the response. The client's
// address and the client limit were checked when the connection was
// accepted.
#include <string>

#include "net/socket_stream.h"
#include "server/client_access.h"
#include "server/host_check.h"
#include "server/http_request.h"
#include "util/log.h"
#include "util/url.h"

namespace qs {

namespace {

// The connection's input and output are one socket.
socket_stream* connection_of(http_request& request) { return dynamic_cast<socket_stream*>(request.output); }

// After a failure no answer is pending: what was written goes out if it can,
// and the connection closes at once.
void close_after_failure(http_request& request) {
    socket_stream* stream = connection_of(request);
    if (!stream) return;
    try {
        stream->flush();
    } catch (const estream&) {
    }
    stream->abort();
}

// What went wrong, with its own message.
void log_failure(http_request& request, const std::string& address, const std::string& message) {
    close_after_failure(request);
    write_log(log_error, "Erreur inconnue lors du traitement de [%s] [%s] [%s] : %s", address.c_str(),
              log_request_excerpt(request.request_line).c_str(), log_request_excerpt(request.referer).c_str(),
              log_excerpt(message).c_str());
}

}  // namespace

void http_request::serve_request(request_dispatcher dispatch, bool overloaded,
                                 const std::function<void()>& before_dispatch) {
    std::string address = client_address.text();
    int code = 0;
    try {
        if (overloaded) send_overloaded();
        read_request_method();
        parse_uri_and_version();
        read_request_headers();
        parse_request_uri();
        check_request_host(*this);
        if (before_dispatch) before_dispatch();
        dispatch(*this);
        // A dispatcher that returns has written the whole answer.
        code = status;
    } catch (const ehttp& end) {
        code = end.status;
    } catch (const std::exception& error) {
        log_failure(*this, address, error.what());
        return;
    } catch (...) {
        log_failure(*this, address, "exception sans message");
        return;
    }
    if (keep_alive) {
        output->flush();
        state = state_wait;
    } else {
        if (socket_stream* stream = connection_of(*this)) stream->close();
    }
    // Dropped before a request line: the connection asked nothing.
    if (code == 0 && request_line.empty())
        log_connection_without_request(address);
    else
        write_log(log_info, "Réponse avec code %d : [%s] [%s] [%s]", code, address.c_str(),
                  log_request_excerpt(request_line).c_str(), log_request_excerpt(referer).c_str());
}

}  // namespace qs
