// End to end with a real VLC: a playlist built from one file is played with
// a file output set through VLC/Options, and ffprobe checks what VLC wrote.
// Each case goes both roads to VLC: started for the play, with the playlist
// on its command line, and already running, sent it by our control page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "media_fixture.h"
#include "playback/playlist.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_process.h"
#include "playback/vlc_status.h"
#include "program_folder.h"
#include "support/fake_http_server.h"
#include "support/media_measures.h"
#include "util/text.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using clock = std::chrono::steady_clock;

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

class TranscodeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses to run as root: run this test as an unprivileged user";
        ::setenv("QS_VLC_HTTP_PORT", std::to_string(test::unused_tcp_port()).c_str(), 1);
        fs::remove_all("http_vlc");
        fs::copy(QS_SOURCE_DIR "/http_vlc", "http_vlc", fs::copy_options::recursive);
    }

    // Plays the file through our playlist with VLC writing an MPEG program
    // stream to out; ends VLC once the file has played (a picture plays for
    // ever: it is given two seconds) and returns the output's path.
    std::string transcode(road how, const std::string& file, const std::string& optical, const char* smart = "1") {
        const std::string out = fs::absolute("out-" + playlist_display_name(file) + "-" + optical + ".mpg").string();
        fs::remove(out);
        test::set_settings({{"Settings/OpticalOutput", optical},
                            {"VLC/SmartPlaylists", smart},
                            {"VLC/Visible", "0"},
                            {"VLC/HttpPassword", "e2e-secret"},
                            {"VLC/Options", "--quiet --no-video-title-show --sout-standard-access=file "
                                            "--sout-standard-mux=ps --sout-standard-dst=" + out}});
        if (how == road::already_running) EXPECT_EQ(ensure_vlc_running(), vlc_start_outcome::started);
        play_mrl(build_playlist({playlist_entry(file, 0)}));

        // Until our item has played and stopped, bounded. A file output runs
        // ahead of the film: a VLC started with the item may have played it
        // through before its status page answers, leaving its output.
        const auto t0 = clock::now();
        bool seen = false;
        auto seen_at = t0;
        while (clock::now() - t0 < 15s) {
            const std::string media = text_between(fetch_vlc_status(), "<media>", "</media>");
            // VLC names a tagged file by its title once it has read it.
            if (!seen && !media.empty()) {
                seen = true;
                seen_at = clock::now();
            }
            if (!seen && media.empty() && fs::exists(out) && fs::file_size(out) > 0) {
                seen = true;
                break;
            }
            if (seen && (media.empty() || clock::now() - seen_at > 2s)) break;
            std::this_thread::sleep_for(100ms);
        }
        run_vlc_command_http("shutdown");
        wait_vlc_start_threads();
        EXPECT_TRUE(seen) << "VLC never played " << file;
        return out;
    }
};

// Each row: the source, the optical output and smart playlists, and what VLC
// must have written (an empty codec: no such stream expected).
TEST_F(TranscodeEndToEnd, OutputFollowsThePlaylistOptions) {
    struct row {
        const char* why;
        const char* file;
        const char* optical;
        const char* smart;
        video_out video;
        audio_out audio;
    };
    const row rows[] = {
        {"HD video scaled down, 5.1 down-mixed, 48 kHz kept", "h264_aac51.mkv", "0", "1",
         {"mpeg2video", 720, 576}, {"mp2", 48000, 2}},
        {"fixed set without smart playlists", "h264_aac51.mkv", "1", "0", {"mpeg2video", 720, 576}, {"mp2", 44100, 2}},
        {"mono song resampled, out as stereo", "mono22.mp3", "0", "1", {}, {"mp2", 44100, 2}},
        {"mono song at its own rate stays mono", "mono44.mp3", "0", "1", {}, {"mp2", 44100, 1}},
        {"AC3 5.1 down-mixed without optical output", "ac3_51.mka", "0", "1", {}, {"mp2", 48000, 2}},
        {"AC3 passed through to the optical output", "vga_ac3.avi", "1", "1", {"mpeg2video", 640, 480},
         {"ac3", 48000, 6}},
        {"picture as MPEG-2 video of the configured size", "picture.png", "0", "1", {"mpeg2video", 720, 576}, {}},
    };
    for (road how : both_roads) {
        SCOPED_TRACE(how);
        for (const row& r : rows) {
            const std::string out = transcode(how, test::media(r.file), r.optical, r.smart);
            if (!r.video.codec.empty()) {
                EXPECT_EQ(probe_video(out), r.video) << r.why;
            }
            if (!r.audio.codec.empty()) {
                EXPECT_EQ(probe_audio(out), r.audio) << r.why;
            }
            // Above 192 kbit/s the Layer II encoder refuses mono and VLC falls
            // back to one that writes a stream boxes cannot decode.
            if (r.audio.channels == 1) {
                const auto rate = stream_fields(out, "a", "bit_rate");
                ASSERT_FALSE(rate.empty()) << r.why;
                EXPECT_LE(std::atol(rate[0].c_str()), 192000) << r.why;
            }
        }
    }
}

// A white film of that size with sound, two seconds long, in the current
// folder; its path.
std::string white_film(const std::string& size) {
    const std::string path = fs::absolute("white-" + size + ".mp4").string();
    EXPECT_TRUE(test::run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                   "color=c=white:size=" + size + ":rate=25:duration=2", "-f", "lavfi", "-i",
                                   "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
                                   "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-y", path}));
    return path;
}

// A film larger than the box reaches it as 720x576 with the display shape
// of the box (16:9 or 4:3, the nearer), and the film inside keeps its own
// shape: letterboxed when wider, pillarboxed when narrower.
TEST_F(TranscodeEndToEnd, PictureKeepsItsShape) {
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
            const std::string out = transcode(how, white_film(r.size), "0");
            EXPECT_EQ(probe_video(out), (video_out{"mpeg2video", 720, 576}));
            EXPECT_NEAR(test::display_aspect_of(out), r.box, r.box * 0.02);
            EXPECT_NEAR(test::bright_shape_of(out, 1), r.shape, r.shape * 0.02);
        }
    }
}

}  // namespace
}  // namespace qs
