// The one reader of the ports the environment moves: the program's own, and
// its VLC's HTTP interface and stream output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "net/local_ports.h"

namespace {

struct port_row {
    const char* value;  // null: unset
    int port;
};

// Sets the variable to each row's value and checks what the reader gives.
template <size_t N>
void check_rows(const char* variable, int (*reader)(), const port_row (&rows)[N]) {
    for (const auto& row : rows) {
        if (row.value)
            ::setenv(variable, row.value, 1);
        else
            ::unsetenv(variable);
        EXPECT_EQ(reader(), row.port) << variable << "=" << (row.value ? row.value : "unset");
    }
    ::unsetenv(variable);
}

// The program's port for the server and its clients: a value that is no port
// is refused (the program stops at start), never replaced.
TEST(LocalHttpPort, EnvironmentMovesThePortAndAnythingElseIsRefused) {
    check_rows("QS_HTTP_PORT", qs::local_http_port,
               {{nullptr, 8080}, {"18080", 18080}, {"1", 1}, {"65535", 65535}, {"0", -1},
                {"65536", -1}, {"80x", -1}, {"", -1}, {"-80", -1}});
}

// VLC's ports: a value that is no port leaves VLC's usual one (8081 for its
// HTTP interface; for its stream, the one the settings give, told by 0).
TEST(VlcPorts, EnvironmentMovesThePortsAndAnythingElseLeavesTheUsualOne) {
    check_rows("QS_VLC_HTTP_PORT", qs::vlc_http_port,
               {{nullptr, 8081}, {"18181", 18181}, {"abc", 8081}, {"0", 8081}, {"65536", 8081}});
    check_rows("QS_VLC_STREAM_PORT", qs::vlc_stream_port,
               {{nullptr, 0}, {"18083", 18083}, {"x", 0}, {"0", 0}, {"65536", 0}, {"", 0}});
}

}  // namespace
