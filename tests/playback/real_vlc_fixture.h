#pragma once
// vlc_fixture with VLC itself, on reserved ports, steered through our page set
// copied into the program folder. Skipped as root (VLC refuses it) and where
// VLC is missing; a VLC still running at the end is shut down.
#include <unistd.h>

#include <filesystem>

#include "playback/vlc_commands.h"
#include "vlc_fixture.h"

namespace qs::test {

class real_vlc_fixture : public vlc_fixture {
protected:
    static constexpr const char* vlc_program = "/usr/bin/vlc";

    // Derived fixtures return at once when IsSkipped().
    void SetUp() override {
        vlc_fixture::SetUp();
        if (::geteuid() == 0)
            GTEST_SKIP() << "VLC refuses to run as root: run this test as an unprivileged user "
                            "(scripts/test.sh runs every test as user quillstream)";
        if (!std::filesystem::exists(vlc_program)) GTEST_SKIP() << "no VLC at " << vlc_program;
        setenv("QS_VLC_HTTP_PORT", reserved_http_port.text().c_str(), 1);
        std::filesystem::copy(std::filesystem::path(QS_SOURCE_DIR) / "http_vlc", folder.path("http_vlc"));
        set("VLC", "Path", vlc_program);
        set("VLC", "Visible", "0");
        set("VLC", "Options", "--quiet --no-video --aout dummy");
    }

    void TearDown() override {
        if (vlc_process_id() > 0) run_vlc_command_http("shutdown");
        vlc_fixture::TearDown();
    }

    // VLC's interfaces listen on ports the test holds: the HTTP one here,
    // the RC one on vlc_fixture's.
    reserved_port reserved_http_port;
};

}  // namespace qs::test
