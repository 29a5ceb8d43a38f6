// A stand-in for the VLC program, for tests that count VLC processes or stop
// the server while VLC starts, where a real VLC is not the point. Started with
// VLC's command line, it serves our page set's status, position and control
// pages on --http-port until it is ended or told "shutdown".
//
// QS_FAKE_VLC_MODE in its environment: unset, it answers; "silent", it
// accepts connections and never answers (a VLC that hangs); "exit", it ends
// at once with status 1, as VLC does on a bad option; "outlives", it answers
// and stays when the program that started it is gone.
//
// Otherwise it ends when the process that started it is gone (the program, or
// a test that was killed): no stand-in outlives its test.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "support/fake_http_server.h"

namespace {

using namespace std::chrono_literals;

int http_port(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--http-port") == 0) return std::atoi(argv[i + 1]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode_text = std::getenv("QS_FAKE_VLC_MODE");
    const std::string mode = mode_text ? mode_text : "";
    if (mode == "exit") {
        std::fputs("fake VLC: unknown option\n", stderr);
        return 1;
    }
    int port = http_port(argc, argv);
    if (port <= 0) return 2;

    // A thread that starts VLC may end before VLC does, so the parent's death
    // is watched rather than signalled (a parent-death signal follows the
    // thread). "outlives": a VLC the program leaves running on purpose.
    if (mode != "outlives") {
        const pid_t parent = ::getppid();
        std::thread([parent] {
            while (::getppid() == parent) std::this_thread::sleep_for(100ms);
            std::_Exit(0);
        }).detach();
    }

    qs::test::fake_http_server pages(port);
    if (mode == "silent") {
        pages.set_fallback(qs::test::fake_response(200).after(1h));
    } else {
        pages.on("/status.html", qs::test::fake_response(200, "<root><media></media></root>"));
        pages.on("/position.html", qs::test::fake_response(200, "<first>1</first><current>1</current><last>1</last>"));
        pages.set_handler([](const qs::test::recorded_request& request) {
            if (request.target == "/control.html?control=shutdown")
                std::thread([] {
                    std::this_thread::sleep_for(50ms);
                    std::_Exit(0);
                }).detach();
            return qs::test::fake_response(200, "<control>ok</control>");
        });
    }
    for (;;) pause();
}
