// VLC's reason for a play it stopped on at once, read from its messages
// (vlc.log) since the play: what its reading said, not what its start-up or
// a transcoding said.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "playback/play_check.h"
#include "playback/vlc_output.h"
#include "support/current_folder.h"
#include "support/temp_folder.h"

namespace qs {
namespace {

TEST(PlayCheck, TheReasonIsWhatVlcsReadingOfThatPlaySaid) {
    test::temp_folder folder;
    test::scoped_current_folder inside(folder.path());
    const std::string earlier = "[00007f0] avformat demux error: Could not open /m/earlier.mkv: earlier play\n";
    const std::string start_up =
        "[000055a] dbus interface error: Failed to connect to the D-Bus session daemon\n"
        "[000055a] main libvlc error: interface \"globalhotkeys,none\" initialization failed\n"
        "Remote control interface initialized. Type `help' for help.\n"
        "[000055b] main playlist debug: playlist is empty\n";
    struct row {
        const char* what;
        std::string messages;  // written since the play
        const char* reason;
    } rows[] = {
        {"FFmpeg's reader first", start_up + "Truncating packet of size 127789640 to 199994\n"
                                             "[matroska,webm @ 0x7ffa18c8be00] EBML header parsing failed\n"
                                             "[00007ffa08] avformat demux error: Could not open /m/film.mkv: Unknown\n",
         "EBML header parsing failed"},
        {"a demuxer", "[00007fc93c] avformat demux error: Could not open /m/text.avi: Unknown error 1094995529\n",
         "Could not open /m/text.avi: Unknown error 1094995529"},
        {"the file's stream before VLC's input",
         "[00007fc964] main input error: Your input can't be opened\n"
         "[00007fc93c] filesystem stream error: cannot open file /m/a.mkv (Permission denied)\n",
         "cannot open file /m/a.mkv (Permission denied)"},
        {"VLC's input alone", "[00007fc964] main input error: Your input can't be opened\n"
                              "[00007fc964] main input error: VLC is unable to open the MRL 'file:///m/a'.\n",
         "Your input can't be opened"},
        {"nothing of the reading", start_up + "[00007fc944] main video output error: video output creation failed\n",
         ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::ofstream(vlc_output_file, std::ios::trunc) << earlier;
        note_vlc_messages_before_play();
        std::ofstream(vlc_output_file, std::ios::app) << r.messages;
        EXPECT_EQ(vlc_failure_reason(), r.reason);
    }
    // The file started again since the play (the old one moved aside): all
    // of the new one is the play's.
    std::ofstream(vlc_output_file, std::ios::trunc) << earlier;
    note_vlc_messages_before_play();
    std::filesystem::rename(vlc_output_file, std::string(vlc_output_file) + ".1");
    std::ofstream(vlc_output_file) << rows[1].messages;
    EXPECT_EQ(vlc_failure_reason(), rows[1].reason);
}

}  // namespace
}  // namespace qs
