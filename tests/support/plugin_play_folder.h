#pragma once
// A program folder for the tests of a plug-in that plays through the main
// program (DVD, audio CD): the current folder with the default skin, a
// private temporary folder for the playlist, a stand-in for the main
// program's /tools page (answering every command) and a fake VLC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/current_folder.h"
#include "support/fake_http_server.h"
#include "support/temp_folder.h"

namespace qs::test {

class plugin_play_folder {
public:
    plugin_play_folder();
    ~plugin_play_folder();
    plugin_play_folder(const plugin_play_folder&) = delete;
    plugin_play_folder& operator=(const plugin_play_folder&) = delete;

    // The playlist file as written, "" when there is none.
    std::string playlist() const;
    // Targets of the /tools commands received, in order.
    std::vector<std::string> tools_commands() const;
    // Queries of VLC's control page received, in order.
    std::vector<std::string> vlc_controls() const;
    // Whether this module drove VLC itself: the control page was told to
    // close VLC first, and later to add the playlist file.
    ::testing::AssertionResult vlc_closed_then_given_the_playlist() const;

    temp_folder dir;
    fake_http_server tools;
    fake_http_server vlc;

private:
    scoped_current_folder inside_{dir.path()};
};

}  // namespace qs::test
