// The connection stream's reads against the request's deadline.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/errors.h"
#include "net/socket_stream.h"
#include "support/eventually.h"

namespace qs {
namespace {

using namespace std::chrono_literals;

// A read begun before the deadline ends at the deadline, however long one
// read may wait: a client trickling its request once held its thread a
// whole read time-out past it. The read's own time-out here is far beyond
// any bound of the test, so only the deadline can end the read in time.
TEST(SocketStream, NoReadOutlastsTheDeadline) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    socket_stream stream(ends[0]);
    stream.set_timeout(int(std::chrono::milliseconds(10min).count()));
    stream.set_read_deadline(socket_stream::clock::now() + 1s);
    std::atomic<bool> ended{false};
    std::string failure;
    std::thread reader([&] {
        try {
            stream.get();
        } catch (const estream& error) {
            failure = error.what();
        }
        ended = true;
    });
    const bool in_time = test::eventually([&] { return ended.load(); });
    // Ends a read that is still waiting.
    ::close(ends[1]);
    reader.join();
    EXPECT_TRUE(in_time) << "the read waited its own time-out past the deadline";
    EXPECT_EQ(failure, "Timed out waiting for the client");
}

}  // namespace
}  // namespace qs
