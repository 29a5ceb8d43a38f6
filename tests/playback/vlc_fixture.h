#pragma once
// A program folder of its own for each VLC test: the current folder (where
// the settings file is read), a private temporary folder, and VLC's ports
// pointed at a fake HTTP server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "playback/background_stop.h"
#include "playback/background_worker.h"
#include "playback/slideshow.h"
#include "playback/vlc_play.h"
#include "playback/vlc_process.h"
#include "support/fake_http_server.h"
#include "support/temp_folder.h"
#include "util/settings.h"

namespace qs::test {

class vlc_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        setenv("TMPDIR", folder.make_dir("tmp").c_str(), 1);
        setenv("QS_VLC_HTTP_PORT", std::to_string(vlc.port()).c_str(), 1);
        set("VLC", "HttpPassword", "secret");
        open_vlc_starts();
        cancel_background_stop();
        ASSERT_EQ(vlc_process_id(), 0) << "a VLC of an earlier test is still there";
    }

    void TearDown() override {
        end_background_requests();
        end_background_stop_thread();
        stop_slideshow();
        wait_vlc_start_threads();
        stop_vlc();
        std::filesystem::current_path(previous_folder_);
        unsetenv("TMPDIR");
    }

    static void set(const char* section, const char* key, const std::string& value) {
        write_setting(settings_file, section, key, value);
    }

    // A stand-in for VLC: records its arguments and its playlist variables,
    // then sleeps (or ends at once) whatever it is asked.
    std::string fake_vlc_program(bool stays = true) {
        std::string script = "#!/bin/sh\n"
                             "printf '%s\\n' \"$@\" > '" + folder.path("args.txt") + ".part'\n"
                             "printf '%s\\n%s' \"$QS_PLAYLIST_FILE\" \"$QS_PLAYLIST_ITEMS\" > '" +
                             folder.path("playlist_variable.txt") + "'\n"
                             "mv '" + folder.path("args.txt") + ".part' '" + folder.path("args.txt") + "'\n" +
                             (stays ? "exec sleep 60\n" : "exit 0\n");
        std::string path = folder.write("fake-vlc", script);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // Waits until the file exists; its text ("" when time ran out).
    std::string wait_for_file(const std::string& name, std::chrono::seconds limit = std::chrono::seconds(30)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(folder.path(name))) return temp_folder::read(folder.path(name));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }

    // Starts the stand-in program (which sleeps) as the program's VLC, its
    // pages answered by `vlc`, and forgets the requests that took.
    int64_t start_stand_in_vlc() {
        set("VLC", "Path", fake_vlc_program());
        vlc.on_sequence("/status.html", {fake_response(401), fake_response(200, "<status></status>")});
        EXPECT_EQ(ensure_vlc_running(), vlc_start_outcome::started);
        vlc.clear_requests();
        return vlc_process_id();
    }

    // Targets of every request VLC's fake got, in order.
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const auto& r : vlc.requests()) out.push_back(r.target);
        return out;
    }

    temp_folder folder;
    fake_http_server vlc;

private:
    std::filesystem::path previous_folder_;
};

}  // namespace qs::test
