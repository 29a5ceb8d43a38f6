// End to end with a real VLC: a playlist built from one file is played with
// a file output set through VLC/Options, and ffprobe checks what VLC wrote
// once VLC has closed it. One VLC for each source and each road to VLC:
// started for the play, with the playlist on its command line, and already
// running, sent it by our control page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "media_fixture.h"
#include "playback/playlist.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_option_list.h"
#include "playback/vlc_option_settings.h"
#include "playback/vlc_play.h"
#include "playback/vlc_process.h"
#include "playback/vlc_status.h"
#include "program_folder.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/media_measures.h"
#include "util/text.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

// Fields of the first stream of a kind ("v" or "a"), as ffprobe gives them.
std::vector<std::string> stream_fields(const std::string& path, const char* kind, const char* entries) {
    const std::string text = test::run_for_output({"ffprobe", "-v", "error", "-select_streams", std::string(kind) + ":0",
                                                   "-show_entries", std::string("stream=") + entries, "-of",
                                                   "csv=p=0", path});
    std::vector<std::string> fields;
    std::istringstream line(text.substr(0, text.find('\n')));
    for (std::string f; std::getline(line, f, ',');) fields.push_back(f);
    return fields;
}

struct video_out {
    std::string codec;
    int width = 0, height = 0;
    bool operator==(const video_out&) const = default;
};
struct audio_out {
    std::string codec;
    int sample_rate = 0, channels = 0;
    bool operator==(const audio_out&) const = default;
};
std::ostream& operator<<(std::ostream& out, const video_out& v) {
    return out << v.codec << " " << v.width << "x" << v.height;
}
std::ostream& operator<<(std::ostream& out, const audio_out& a) {
    return out << a.codec << " " << a.sample_rate << " Hz " << a.channels << " ch";
}

video_out probe_video(const std::string& path) {
    const auto f = stream_fields(path, "v", "codec_name,width,height");
    if (f.size() < 3) return {};
    return {f[0], std::atoi(f[1].c_str()), std::atoi(f[2].c_str())};
}

audio_out probe_audio(const std::string& path) {
    const auto f = stream_fields(path, "a", "codec_name,sample_rate,channels");
    if (f.size() < 3) return {};
    return {f[0], std::atoi(f[1].c_str()), std::atoi(f[2].c_str())};
}

// How the play reaches VLC.
enum class road { started_for_the_play, already_running };
const road both_roads[] = {road::started_for_the_play, road::already_running};
std::ostream& operator<<(std::ostream& out, road how) {
    return out << (how == road::started_for_the_play ? "VLC started for the play" : "VLC already running");
}

// One source, the optical output and smart playlists, and what VLC must
// have written (an empty codec: no such stream expected).
struct transcode_case {
    const char* name;
    const char* why;
    const char* file;
    const char* optical;
    const char* smart;
    video_out video;
    audio_out audio;
    bool plays_for_ever = false;  // a picture: VLC shows it until stopped
};

std::ostream& operator<<(std::ostream& out, const transcode_case& c) { return out << c.why; }

const transcode_case cases[] = {
    {"HdVideo", "HD video scaled down, 5.1 down-mixed, 48 kHz kept", "h264_aac51.mkv", "0", "1",
     {"mpeg2video", 720, 576}, {"mp2", 48000, 2}},
    {"FixedSet", "fixed set without smart playlists", "h264_aac51.mkv", "1", "0", {"mpeg2video", 720, 576},
     {"mp2", 44100, 2}},
    {"MonoResampled", "mono song resampled, out as stereo", "mono22.mp3", "0", "1", {}, {"mp2", 44100, 2}},
    {"MonoAtItsRate", "mono song at its own rate, out as stereo", "mono44.mp3", "0", "1", {}, {"mp2", 44100, 2}},
    {"Ac3DownMixed", "AC3 5.1 down-mixed without optical output", "ac3_51.mka", "0", "1", {}, {"mp2", 48000, 2}},
    {"Ac3PassedThrough", "AC3 passed through to the optical output", "vga_ac3.avi", "1", "1",
     {"mpeg2video", 640, 480}, {"ac3", 48000, 6}},
    {"Ac3SongPassedThrough", "AC3 song passed through to the optical output, still to the box", "ac3_51.mka", "1",
     "1", {}, {"ac3", 48000, 6}},
    {"Ac3ProgramStream", "MPEG-1 program stream's AC3 passed through", "ac3_program.mpg", "1", "1",
     {"mpeg2video", 720, 576}, {"ac3", 48000, 6}},
    {"Picture", "picture as MPEG-2 video of the configured size", "picture.png", "0", "1", {"mpeg2video", 720, 576},
     {}, true},
};

// Whether VLC has closed the MPEG program stream it wrote: its muxer ends it
// with the program end code, once the item has ended.
bool closed_by_vlc(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() < 4) return false;
    in.seekg(-4, std::ios::end);
    char tail[4] = {};
    in.read(tail, 4);
    return std::string(tail, 4) == std::string("\0\0\1\xb9", 4);
}

// A real VLC in the current folder, writing what it streams to a file.
class vlc_transcode : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses to run as root: run this test as an unprivileged user";
        ::setenv("QS_VLC_HTTP_PORT", http_port.text().c_str(), 1);
        fs::remove_all("http_vlc");
        fs::copy(QS_SOURCE_DIR "/http_vlc", "http_vlc", fs::copy_options::recursive);
    }

    // Plays the file through our playlist with VLC writing an MPEG program
    // stream; returns the output's path once VLC has closed it and exited.
    std::string transcode(road how, const transcode_case& c,
                          const std::multimap<std::string, std::string>& more_settings = {}) {
        const std::string out = fs::absolute("out-" + std::string(c.name) +
                                             (how == road::already_running ? "-running" : "-started") + ".mpg")
                                    .string();
        fs::remove(out);
        std::multimap<std::string, std::string> settings = {
            {"Settings/OpticalOutput", c.optical},
            {"VLC/SmartPlaylists", c.smart},
            {"VLC/Visible", "0"},
            {"VLC/HttpPassword", "e2e-secret"},
            {"VLC/Options", "--quiet --no-video-title-show --sout-standard-access=file "
                            "--sout-standard-mux=ps --sout-standard-dst=" + out}};
        settings.insert(more_settings.begin(), more_settings.end());
        test::set_settings(settings);
        const std::string file = fs::path(c.file).is_absolute() ? c.file : test::media(c.file);
        if (how == road::already_running) {
            EXPECT_EQ(ensure_vlc_running(), vlc_start_outcome::started);
        }
        EXPECT_TRUE(play_mrl(build_playlist({playlist_entry(file, 0)})));
        if (c.plays_for_ever) {
            // Stopped once what VLC wrote holds the picture.
            EXPECT_TRUE(test::eventually([&] { return probe_video(out).codec == c.video.codec; }, vlc_limit,
                                         std::chrono::milliseconds(200)))
                << "VLC never showed " << c.file;
            run_vlc_command_http("stop");
        }
        EXPECT_TRUE(test::eventually([&] { return closed_by_vlc(out); }, vlc_limit))
            << "VLC never finished " << c.file;
        // Ends VLC and waits for its process.
        run_vlc_command_http("shutdown");
        wait_vlc_start_threads();
        EXPECT_EQ(vlc_process_id(), 0);
        return out;
    }

    static constexpr auto vlc_limit = std::chrono::seconds(60);
    test::reserved_port http_port;
};

class TranscodeEndToEnd : public vlc_transcode,
                          public ::testing::WithParamInterface<std::tuple<road, transcode_case>> {};

TEST_P(TranscodeEndToEnd, OutputFollowsThePlaylistOptions) {
    const auto& [how, c] = GetParam();
    const std::string out = transcode(how, c);
    if (!c.video.codec.empty()) {
        EXPECT_EQ(probe_video(out), c.video);
    }
    if (!c.audio.codec.empty()) {
        EXPECT_EQ(probe_audio(out), c.audio);
    }
    // The tone of every source is 440 Hz: what VLC adds above 1.5 kHz is
    // noise. One channel of its MPEG audio gets it at some -5 dB beside the
    // tone; two channels at -60 (-36 when resampled from 48 kHz).
    if (c.audio.codec == "mp2") {
        EXPECT_LT(test::noise_above(out, 1500), -30);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, TranscodeEndToEnd,
                         ::testing::Combine(::testing::ValuesIn(both_roads), ::testing::ValuesIn(cases)),
                         [](const ::testing::TestParamInfo<std::tuple<road, transcode_case>>& info) {
                             return std::string(std::get<1>(info.param).name) +
                                    (std::get<0>(info.param) == road::started_for_the_play ? "OnAVlcStartedForIt"
                                                                                           : "OnARunningVlc");
                         });

// A film of one colour and that size with sound, two seconds long at 25
// frames a second, in the current folder; its path.
std::string plain_film(const std::string& colour, const std::string& size) {
    const std::string path = fs::absolute(colour + "-" + size + ".mp4").string();
    EXPECT_TRUE(test::run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                   "color=c=" + colour + ":size=" + size + ":rate=25:duration=2", "-f", "lavfi", "-i",
                                   "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
                                   "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-y", path}));
    return path;
}

// A film larger than the box reaches it as 720x576 with the display shape
// of the box (16:9 or 4:3, the nearer), and the film inside keeps its own
// shape: letterboxed when wider, pillarboxed when narrower.
using PictureShape = vlc_transcode;

TEST_F(PictureShape, PictureKeepsItsShape) {
    struct row {
        const char* size;
        double shape, box;
    } rows[] = {
        {"1280x720", 16.0 / 9, 16.0 / 9},
        {"960x720", 4.0 / 3, 4.0 / 3},
        {"1280x544", 1280.0 / 544, 16.0 / 9},
        {"360x640", 360.0 / 640, 4.0 / 3},
    };
    for (road how : both_roads) {
        SCOPED_TRACE(how);
        for (const row& r : rows) {
            SCOPED_TRACE(r.size);
            const std::string film = plain_film("white", r.size);
            const std::string name = std::string("white-") + r.size;
            const std::string out = transcode(how, {name.c_str(), r.size, film.c_str(), "0", "1", {}, {}});
            EXPECT_EQ(probe_video(out), (video_out{"mpeg2video", 720, 576}));
            EXPECT_NEAR(test::display_aspect_of(out), r.box, r.box * 0.02);
            EXPECT_NEAR(test::bright_shape_of(out, 1), r.shape, r.shape * 0.02);
        }
    }
}

// A picture of the box's size: its top half lines of black and white in
// turn (what an interlaced camera leaves), its bottom half white; its path.
std::string striped_picture() {
    const std::string path = fs::absolute("striped.png").string();
    EXPECT_TRUE(test::run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                   "color=c=black:size=720x576,geq=lum='if(gte(Y\\,288)\\,255\\,if(mod(Y\\,2)\\,"
                                   "255\\,0))':cb=128:cr=128",
                                   "-frames:v", "1", "-y", path}));
    return path;
}

// Lines saved in the settings reach VLC on both roads and work beside the
// program's own options: the frame rate asked for; a filter of the user's
// before the fit to the box, which VLC used to drop for the one filter it
// keeps; and the same filter with the program's deinterlacing of pictures.
using SavedFlags = vlc_transcode;

TEST_F(SavedFlags, WorkOnBothRoadsBesideTheProgramsOwnOptions) {
    const std::string wide_black = plain_film("black", "1280x544"), striped = striped_picture();
    for (road how : both_roads) {
        SCOPED_TRACE(how);
        {
            SCOPED_TRACE("frame rate");
            const std::string out = transcode(how, {"fps", "fps", wide_black.c_str(), "0", "1", {}, {}},
                                              {{"VLC/VideoFlags", "#EXTVLCOPT:sout-transcode-fps=30"}});
            EXPECT_EQ(stream_fields(out, "v", "r_frame_rate"), std::vector<std::string>{"30/1"});
        }
        {
            SCOPED_TRACE("a filter with the fit to the box");
            const std::string out = transcode(how, {"invert", "invert", wide_black.c_str(), "0", "1", {}, {}},
                                              {{"VLC/VideoFlags", "#EXTVLCOPT:sout-transcode-vfilter=invert"}});
            EXPECT_EQ(probe_video(out), (video_out{"mpeg2video", 720, 576}));
            EXPECT_NEAR(test::display_aspect_of(out), 16.0 / 9, 0.02);
            // The film inverted, white, keeps its shape in black bars.
            EXPECT_NEAR(test::bright_shape_of(out, 1), 1280.0 / 544, 1280.0 / 544 * 0.02);
        }
        {
            SCOPED_TRACE("a filter with the deinterlacing of pictures");
            const std::string out =
                transcode(how, {"picture-invert", "picture", striped.c_str(), "0", "1", {"mpeg2video"}, {}, true},
                          {{"VLC/ImageFlags", "#EXTVLCOPT:sout-transcode-vfilter=invert"}});
            // The lines blended into grey, the white inverted into black.
            const double line = test::brightness_of(out, 0.5, 200, 100, 520, 101);
            const double next = test::brightness_of(out, 0.5, 200, 101, 520, 102);
            EXPECT_NEAR(line, 128, 28);
            EXPECT_NEAR(next, 128, 28);
            EXPECT_LT(test::brightness_of(out, 0.5, 200, 400, 520, 500), 30);
        }
    }
}

// The edges of what the settings may give VLC (the one list of its options)
// still reach the box as a picture and a sound: past them VLC writes none,
// or only one of them.
using SettingsBounds = vlc_transcode;

TEST_F(SettingsBounds, TheEdgesTheSettingsMayGiveStillGiveAPictureAndASound) {
    const std::string film = plain_film("white", "640x480");
    struct row {
        const char* name;
        std::vector<std::string> keys;  // of the transcode chain, each a VideoFlags line
        video_out video;
        audio_out audio;
    } rows[] = {
        {"smallest", {"width=16", "height=16", "fps=10", "samplerate=32000", "acodec=mp3"},
         {"mpeg2video", 16, 16}, {"mp3", 32000, 2}},
        {"mpeg1", {"vcodec=mp1v", "scale=0.1", "fps=60", "acodec=a52", "channels=6"}, {"mpeg1video", 64, 48},
         {"ac3", 48000, 6}},
        {"mpeg4", {"vcodec=mp4v", "scale=2", "samplerate=44100"}, {"mpeg4", 1280, 960}, {"mp2", 44100, 2}},
        {"largest", {"width=1920", "height=1920", "maxwidth=1920", "threads=2"}, {"mpeg2video", 1920, 1920},
         {"mp2", 48000, 2}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string flags;
        for (const std::string& key : r.keys) flags += "#EXTVLCOPT:sout-transcode-" + key + "\n";
        ASSERT_EQ(first_refused_settings_line(settings_lines_of(flags)), "");
        const std::string out =
            transcode(road::started_for_the_play, {r.name, r.name, film.c_str(), "0", "1", {}, {}}, {{"VLC/VideoFlags", flags}});
        EXPECT_EQ(probe_video(out), r.video);
        EXPECT_EQ(probe_audio(out), r.audio);
    }
}

}  // namespace
}  // namespace qs
