// A real VLC on free ports, steered through our page set.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/decimal.h"
#include "net/http_client.h"
#include "net/local_ports.h"
#include "platform/child_process.h"
#include "playback/playlist.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_link.h"
#include "playback/vlc_play.h"
#include "playback/vlc_status.h"
#include "util/text.h"
#include "util/url.h"
#include "real_vlc_fixture.h"
#include "support/eventually.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class real_vlc : public real_vlc_fixture {
protected:
    void SetUp() override {
        real_vlc_fixture::SetUp();
        if (IsSkipped()) return;
        set("VLC", "Options", "--no-video --aout dummy");
        clip_one = make_clip("media/clip one.avi", "testsrc");
        clip_two = make_clip("media/clip_two.avi", "testsrc2");
    }

    // A 10-second video with sound, made with ffmpeg.
    std::string make_clip(const std::string& name, const std::string& source) {
        std::string path = folder.path(name);
        fs::create_directories(fs::path(path).parent_path());
        pid_t pid = spawn_process("/usr/bin/ffmpeg",
                                  {"-loglevel", "error", "-y", "-f", "lavfi", "-i", source + "=size=160x120:rate=25",
                                   "-f", "lavfi", "-i", "sine=frequency=440", "-t", "10", "-c:v", "mpeg4", "-c:a",
                                   "mp2", path});
        EXPECT_EQ(wait_process(pid), 0) << "ffmpeg could not make " << name;
        return path;
    }

    static std::string tag(const std::string& page, const std::string& name) {
        return text_between(page, "<" + name + ">", "</" + name + ">");
    }

    // Polls status.html until the check holds; the last page read.
    template <class Check>
    std::string wait_status(Check check, std::chrono::seconds limit = 60s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        std::string page;
        do {
            page = fetch_vlc_status();
            if (check(page)) return page;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "VLC never reached the expected state; last status page:\n" << page;
        return page;
    }

    std::string clip_one, clip_two;
};

TEST_F(real_vlc, StartsPlaysReportsStepsPausesStopsAndShutsDown) {
    start_vlc("");
    wait_vlc_start_threads();
    int64_t pid = vlc_process_id();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_vlc(60s, pid)) << "VLC's HTTP interface never answered";

    EXPECT_TRUE(run_vlc_command_http("empty"));
    EXPECT_TRUE(run_vlc_command_http("add&mrl=" + url_encode(clip_one)));
    EXPECT_TRUE(run_vlc_command_http("add&mrl=" + url_encode(clip_two)));
    std::string position = fetch_vlc_position();
    std::string first = tag(position, "first"), last = tag(position, "last");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(last.empty());
    EXPECT_NE(first, last);
    EXPECT_EQ(fetch_vlc_playlist(), "<id>" + first + "</id><media>clip one.avi</media><uri>" + clip_one +
                                        "</uri>\n<id>" + last + "</id><media>clip_two.avi</media><uri>" + clip_two +
                                        "</uri>\n");

    EXPECT_TRUE(run_vlc_command_http("play&item=" + first));
    std::string page = wait_status([](const std::string& p) {
        return tag(p, "media") == "clip one.avi" && decimal_value(tag(p, "time")) >= 1;
    });
    std::string media, uri, state, length, time;
    ASSERT_TRUE(read_vlc_status(media, uri, state, length, time));
    EXPECT_EQ(uri, clip_one);  // a plain path, not a file:// URI
    EXPECT_EQ(state, "Lecture");
    EXPECT_EQ(length, "10");
    EXPECT_GE(decimal_value(time), 1);
    EXPECT_LE(decimal_value(time), 10);
    EXPECT_EQ(tag(fetch_vlc_position(), "current"), first);

    EXPECT_TRUE(run_vlc_command_http("seek&seek_value=6sec"));
    wait_status([](const std::string& p) { return decimal_value(tag(p, "time")) >= 6; });
    // Words outside the page's list are refused, never run.
    EXPECT_EQ(fetch_vlc_page("control.html?control=" + url_encode("vlc.misc.quit()"), 3),
              "<control>unknown</control>\n");
    EXPECT_EQ(fetch_vlc_page("control.html?control=seek&seek_value=" + url_encode("1;os.exit()"), 3),
              "<control>failed</control>\n");

    EXPECT_TRUE(run_vlc_command_http("next"));
    wait_status([](const std::string& p) { return tag(p, "media") == "clip_two.avi"; });
    EXPECT_EQ(tag(fetch_vlc_position(), "current"), last);

    EXPECT_TRUE(run_vlc_command_rc("pause"));
    wait_status([](const std::string& p) { return tag(p, "Lecture en cours") == "Pause"; });

    EXPECT_TRUE(run_vlc_command_http("stop"));
    page = wait_status([](const std::string& p) { return tag(p, "Lecture en cours") == "Arrêt"; });
    EXPECT_EQ(tag(page, "media"), "");
    EXPECT_EQ(tag(page, "length"), "");
    EXPECT_EQ(tag(page, "time"), "");

    EXPECT_TRUE(run_vlc_command_http("shutdown"));
    EXPECT_EQ(vlc_process_id(), 0);
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);
}

// The TCP ports the process listens on, from /proc.
std::vector<int> listening_tcp_ports(int64_t pid) {
    std::set<std::string> sockets;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (target.rfind("socket:[", 0) == 0) sockets.insert(target.substr(8, target.size() - 9));
    }
    std::vector<int> ports;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (state == "0A" && sockets.count(inode))
                ports.push_back(int(std::stoul(local.substr(local.find(':') + 1), nullptr, 16)));
        }
    }
    return ports;
}

// Any local user could read VLC's password in /proc and send RC commands
// that make VLC write files as the server's user: the password is in the
// private options file, RC on a socket in the private folder.
TEST_F(real_vlc, LocalUsersFindNeitherThePasswordNorAnRcPort) {
    start_vlc("");
    wait_vlc_start_threads();
    const int64_t pid = vlc_process_id();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_for_vlc(wait_limit, pid)) << "VLC's HTTP interface never answered";

    std::string command_line = temp_folder::read("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(command_line.begin(), command_line.end(), '\0', ' ');
    EXPECT_NE(command_line.find("--rc-unix " + vlc_rc_socket_path()), std::string::npos) << command_line;
    EXPECT_EQ(command_line.find(vlc_http_password()), std::string::npos) << command_line;
    EXPECT_EQ(command_line.find("http-password"), std::string::npos) << command_line;
    long status = 0;
    qs::http_answer refused;
    fetch_url(vlc_page_url("status.html"), 3, ":wrong", &refused);
    EXPECT_EQ(refused.status, 401);
    fetch_vlc_page("status.html", 3, &status);
    EXPECT_EQ(status, 200);

    EXPECT_EQ(listening_tcp_ports(pid), std::vector<int>{vlc_http_port()});
    // The socket's folder is this user's alone; VLC takes commands there.
    const std::string socket_folder = fs::path(vlc_rc_socket_path()).parent_path();
    EXPECT_EQ(fs::status(socket_folder).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_socket(vlc_rc_socket_path()));
    EXPECT_TRUE(run_vlc_command_rc("pause"));
}

TEST_F(real_vlc, OwnPlaylistIsTranscodedButAUsersSoutLineIsNot) {
    std::string own_stream = folder.path("own.ts"), user_stream = folder.path("user.ts");
    set("VLC", "Options", "--no-video --aout dummy --sout-standard-access=file --sout-standard-mux=ts "
                          "--sout-standard-dst=" + own_stream);
    // Our playlist, as the playlist builder writes it.
    playlist_block clip{"0,clip one", {}, clip_one};
    clip.add_option({"sout", "#transcode:std"});
    for (const char* option : {"vcodec=mp2v", "vb=4800", "width=720", "height=576", "ab=256", "acodec=mpga",
                               "samplerate=44100", "channels=2"})
        clip.add_option(vlc_option_of(std::string("sout-transcode-") + option));
    std::string own = write_playlist({clip});
    // VLC is not running: play_mrl starts it with the playlist's items.
    ASSERT_TRUE(play_mrl(own));
    ASSERT_GT(vlc_process_id(), 0);
    eventually([&] { return fs::exists(own_stream) && fs::file_size(own_stream) > 0; });
    ASSERT_TRUE(fs::exists(own_stream) && fs::file_size(own_stream) > 0) << "our transcode chain did not run";
    EXPECT_NE(fetch_vlc_playlist().find("<media>clip one</media><uri>" + clip_one + "</uri>\n"), std::string::npos);

    std::string mine = folder.write("user/mine.m3u", "#EXTM3U\n#EXTINF:0,Mine\n"
                                                     "#EXTVLCOPT:sout=#std{access=file,mux=ts,dst=" + user_stream +
                                                     "}\n" + clip_two + "\n");
    play_mrl(mine);
    wait_status([](const std::string& p) { return tag(p, "media") == "Mine" && decimal_value(tag(p, "time")) >= 1; });
    EXPECT_FALSE(fs::exists(user_stream)) << "a sout option of a user's playlist was obeyed";
}

// VLC gets, for the program's own playlist, the options the list carries
// and no other: demux=dump and a demuxdump-file once made VLC copy the film
// (or any file it could read) wherever the option said. Saved in the
// settings file by hand, and written into the playlist file itself, they
// reach VLC on neither road: VLC started with the items on its command line,
// and VLC running, sent them through our control page.
TEST_F(real_vlc, OptionsTheListDoesNotCarryNeverReachVlc) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "VLC running" : "VLC started for the play");
        std::string own_stream = folder.path(running ? "own-running.ts" : "own.ts"), leak = folder.path("leak.avi");
        set("VLC", "Options", "--no-video --aout dummy --sout-standard-access=file --sout-standard-mux=ts "
                              "--sout-standard-dst=" + own_stream);
        set("VLC", "VideoFlags", "#EXTVLCOPT:demux=dump\n#EXTVLCOPT:demuxdump-file=" + leak);
        if (running) {
            ASSERT_EQ(ensure_vlc_running(), vlc_start_outcome::started);
        }
        const std::string playlist = build_playlist({playlist_entry(clip_one, 4)});
        std::ofstream(playlist, std::ios::app) << "#EXTVLCOPT:demux=dump\r\n#EXTVLCOPT:demuxdump-file=" << leak
                                               << "\r\n" << clip_two << "\r\n";
        ASSERT_TRUE(play_mrl(playlist));
        // Demuxed and transcoded as usual, never dumped.
        EXPECT_TRUE(eventually([&] { return fs::exists(own_stream) && fs::file_size(own_stream) > 0; }))
            << "our transcode chain did not run";
        EXPECT_NE(fetch_vlc_playlist().find("<media>clip one</media>"), std::string::npos);
        EXPECT_EQ(fetch_vlc_playlist().find("clip_two"), std::string::npos);
        EXPECT_FALSE(fs::exists(leak)) << "VLC obeyed a demux option";
        run_vlc_command_http("shutdown");
    }
}

// A VLC already running is sent the path in its control page's query: VLC
// reads back exactly the path, whatever a file name holds of what a query
// reads specially, and plays it; a user's playlist so named plays its item.
TEST_F(real_vlc, PathsWithReservedCharactersReachARunningVlcExactly) {
    ASSERT_EQ(ensure_vlc_running(), vlc_start_outcome::started);
    const std::string names[] = {"mix=1", "a&control=stop", "plus+plus #1", "100%41?;", "caf\xE9", "anti\\slash"};
    for (const std::string& name : names) {
        SCOPED_TRACE(printable_text(name));
        const std::string file = folder.path("media/" + name + ".avi");
        fs::copy_file(clip_one, file);
        ASSERT_TRUE(play_mrl(file));
        wait_status([&](const std::string& p) {
            return vlc_page_value(p, "uri") == file && tag(p, "length") == "10";
        });
        const std::string playlist = folder.write("media/" + name + ".m3u", clip_two + "\n");
        ASSERT_TRUE(play_mrl(playlist));
        wait_status([&](const std::string& p) {
            return vlc_page_value(p, "uri") == clip_two && tag(p, "length") == "10";
        });
    }
}

}  // namespace
}  // namespace qs::test
