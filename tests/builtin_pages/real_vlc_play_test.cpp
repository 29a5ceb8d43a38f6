// /play of a folder with a real VLC, started by the page itself.
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "net/local_ports.h"
#include "pages_fixture.h"
#include "playback/playlist.h"
#include "platform/child_process.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_process.h"
#include "playback/vlc_status.h"
#include "support/run_tool.h"
#include "tools_caller.h"
#include "util/text.h"

namespace qs::test {
namespace {

constexpr const char* vlc_program = "/usr/bin/vlc";

class real_vlc_play : public pages_fixture {
protected:
    void SetUp() override {
        if (::geteuid() == 0)
            GTEST_SKIP() << "VLC refuses to run as root: run this test as an unprivileged user "
                            "(scripts/test.sh runs every test as user quillstream)";
        if (!fs::exists(vlc_program)) GTEST_SKIP() << "no VLC at " << vlc_program;
        pages_fixture::SetUp();
        // The real VLC in place of the fake one.
        setenv("QS_VLC_HTTP_PORT", vlc_http_port.text().c_str(), 1);
        fs::copy(fs::path(QS_SOURCE_DIR) / "http_vlc", folder().path("http_vlc"));
        set("VLC", "Path", vlc_program);
        set("VLC", "Visible", "0");
        // The transcoded stream goes to a file, as it would go to the box.
        set("VLC", "Options", "--quiet --no-video-title-show --sout-standard-access=file "
                              "--sout-standard-mux=ps --sout-standard-dst=" + folder().path("out.mpg"));
        set("Settings", "CloseVLCOnQuit", "1");
    }
    void TearDown() override {
        if (!server) return;
        pages_fixture::TearDown();  // the server closes its VLC on the way out
    }

    std::string make_tone(const std::string& name, int hertz) {
        std::string path = folder().path("album/" + name);
        fs::create_directories(fs::path(path).parent_path());
        pid_t pid = spawn_process("/usr/bin/ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                      "sine=frequency=" + std::to_string(hertz), "-t", "20",
                                                      "-c:a", "libmp3lame", path});
        EXPECT_EQ(wait_process(pid), 0) << "ffmpeg could not make " << name;
        return path;
    }

    // A film of that size, H.264 with AAC sound of that many channels.
    std::string make_film(const std::string& name, const std::string& size, int channels, int seconds) {
        std::string path = folder().path(name);
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc2=size=" + size + ":rate=25:duration=" + std::to_string(seconds), "-f",
                                 "lavfi", "-i", "sine=sample_rate=48000:duration=" + std::to_string(seconds), "-ac",
                                 std::to_string(channels), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                 "yuv420p", "-c:a", "aac", path}))
            << "ffmpeg could not make " << name;
        return path;
    }

    // VLC streams over HTTP as it does to the box, at the pace of the film
    // (a file output runs ahead of it); the stream's address.
    std::string stream_over_http() {
        const std::string port = stream_port.text();
        set("VLC", "Options", "--quiet --no-video-title-show --aout dummy --sout-standard-access=http "
                              "--sout-standard-mux=ts --sout-standard-dst=127.0.0.1:" + port + "/");
        return "http://127.0.0.1:" + port + "/";
    }

    // "codec,width,height" or "codec,sample_rate,channels" of the stream's
    // first video ("v") or audio ("a") stream, as ffprobe reads it.
    static std::string stream_fields(const std::string& url, const char* kind) {
        const std::string entries = std::string(kind) == "v" ? "codec_name,width,height"
                                                             : "codec_name,sample_rate,channels";
        std::string text = run_for_output({"ffprobe", "-v", "error", "-rw_timeout", "20000000", "-select_streams",
                                           std::string(kind) + ":0", "-show_entries", "stream=" + entries, "-of",
                                           "csv=p=0", url});
        text = text.substr(0, text.find('\n'));
        while (!text.empty() && text.back() == ',') text.pop_back();
        return text;
    }

    // The first file VLC's status page gives, once something plays.
    static std::string first_file_playing() {
        std::string uri;
        eventually([&] { return !(uri = vlc_page_value(fetch_vlc_status(), "uri")).empty(); }, 30s);
        return uri;
    }

    // Whether VLC comes to name what plays so. Started with the item on its
    // command line, VLC names it by its file until it has read its
    // ":meta-title" (at the start of its playing).
    static bool comes_to_play(const std::string& media) {
        return eventually([&] { return vlc_page_value(fetch_vlc_status(), "media") == media; }, 30s);
    }

    // Whether VLC comes to play that file.
    static bool comes_to_play_file(const std::string& path) {
        return eventually([&] { return vlc_page_value(fetch_vlc_status(), "uri") == path; }, 30s);
    }

    // The arguments of the program's VLC.
    static std::vector<std::string> vlc_command_line() {
        std::vector<std::string> words;
        std::istringstream in(temp_folder::read("/proc/" + std::to_string(vlc_process_id()) + "/cmdline"));
        for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
        return words;
    }

    size_t log_count(const std::string& text) const {
        const std::string log = server->log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    reserved_port vlc_http_port, stream_port;
};

TEST_F(real_vlc_play, play_of_a_folder_starts_vlc_and_plays_its_files_in_order) {
    make_tone("b second.mp3", 660);
    make_tone("a first.mp3", 440);
    folder().write("album/notes.txt", "not media");

    page_answer answer = get("/play?" + url_encode(folder().path("album")));
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("/control?pause"), std::string::npos) << "the playback page";

    std::string status;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        status = fetch_vlc_status();
        if (text_between(status, "<media>", "</media>") == "a first") break;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(text_between(status, "<media>", "</media>"), "a first") << status << server->log();
    std::string playlist = fetch_vlc_playlist();
    size_t first = playlist.find("a first"), second = playlist.find("b second");
    EXPECT_NE(first, std::string::npos) << playlist;
    EXPECT_NE(second, std::string::npos) << playlist;
    EXPECT_LT(first, second);
    EXPECT_EQ(playlist.find("notes"), std::string::npos);
}

// The attacker's whole road on the real VLC: entries that would be option
// lines, built by the program's /tools as a plug-in asks, then played. Were
// they written as lines, VLC would copy the song into the served skin folder.
TEST_F(real_vlc_play, entries_that_are_options_make_vlc_write_no_file) {
    const std::string song = make_tone("song.mp3", 440);
    const std::string leak = folder().path("skins/default/leak.mp3");
    const std::string hostile = "/tools/build_playlist?#EXTVLCOPT:demux=dump,x.mp3|"
                                "#EXTVLCOPT:demuxdump-file=" + leak + "|" + song;
    EXPECT_EQ(get(hostile).status, 403) << "a box may not build playlists";
    page_answer built = get_as_module(hostile);
    EXPECT_EQ(built.status, 200);
    ASSERT_EQ(built.body, get_playlist_path());

    tools_caller module;
    EXPECT_EQ(module.command("run_playlist?" + get_playlist_path()), 1);
    const std::string out = folder().path("out.mpg");
    EXPECT_TRUE(eventually([&] { return fs::exists(out) && fs::file_size(out) > 0; }, 30s))
        << "the song never reached VLC's output\n" << server->log();
    EXPECT_NE(fetch_vlc_playlist().find("<media>song</media>"), std::string::npos);
    EXPECT_FALSE(fs::exists(leak));
}

// The first play starts VLC with the playlist on its command line, so that
// it plays at once: the item picked first, transcoded as the playlist says,
// with no command sent. The next play, to the VLC now running, is sent.
TEST_F(real_vlc_play, first_play_starts_vlc_on_the_picked_item_transcoded_and_the_next_play_is_sent) {
    set("VLC", "SmartPlaylists", "1");
    const std::string stream = stream_over_http();
    const std::string before = make_film("series/show 1.mkv", "160x120", 2, 2);
    const std::string picked = make_film("series/show 2.mkv", "1280x720", 6, 20);
    const std::string next = make_film("series/show 3.mkv", "160x120", 2, 20);

    EXPECT_EQ(get("/play?" + url_encode(picked)).status, 200);
    EXPECT_EQ(first_file_playing(), picked) << server->log();
    EXPECT_TRUE(comes_to_play("show 2"));
    // The HD film fitted into the box's picture, its 5.1 down-mixed.
    EXPECT_EQ(stream_fields(stream, "v"), "mpeg2video,720,576");
    EXPECT_EQ(stream_fields(stream, "a"), "mp2,48000,2");
    // The series from the film picked on, wrapped round to its start.
    const std::string playlist = fetch_vlc_playlist();
    const size_t second = playlist.find("<uri>" + picked + "</uri>"), third = playlist.find("<uri>" + next + "</uri>"),
                 first = playlist.find("<uri>" + before + "</uri>");
    EXPECT_TRUE(second < third && third < first && first != std::string::npos) << playlist;
    EXPECT_EQ(log_count("Commande VLC émise via HTTP: ["), 0u) << server->log();

    EXPECT_EQ(get("/play?" + url_encode(next)).status, 200);
    EXPECT_EQ(log_count("Commande VLC émise via HTTP: [empty]"), 1u) << server->log();
    EXPECT_EQ(log_count("Commande VLC émise via HTTP: [add&mrl="), 1u) << server->log();
    EXPECT_EQ(log_count("Commande VLC émise via HTTP: [play&item="), 1u) << server->log();
    EXPECT_TRUE(comes_to_play("show 3"));
}

// A file's name gives VLC no option, on its command line either: with a
// leading '-', quotes, '<', '%' and a whole sout chain in it, the song plays
// as itself, transcoded by the playlist's chain alone; were the chain in its
// name obeyed, VLC would write leak.ts in its folder. A user's playlist
// whose name holds CR LF and a leading ':' opens as itself too.
TEST_F(real_vlc_play, hostile_file_names_play_as_themselves_and_add_no_option) {
    const std::string stream = stream_over_http();
    const std::string name = "-x :sout=#std{access=file,mux=ts,dst=leak.ts} 'q\"<%";
    const std::string song = make_tone(name + ".mp3", 440);

    EXPECT_EQ(get("/play?" + url_encode(song)).status, 200);
    EXPECT_EQ(first_file_playing(), song) << server->log();
    EXPECT_TRUE(comes_to_play(name));
    EXPECT_EQ(stream_fields(stream, "a"), "mp2,44100,2");
    const std::vector<std::string> words = vlc_command_line();
    const auto items = std::find(words.begin(), words.end(), "--");
    ASSERT_NE(items, words.end()) << "VLC was not started with the playlist";
    EXPECT_EQ(std::vector<std::string>(items + 1, words.end()),
              (std::vector<std::string>{"file://" + folder().path("album/") +
                                            "-x%20%3Asout%3D%23std%7Baccess%3Dfile%2Cmux%3Dts%2Cdst%3Dleak.ts%7D"
                                            "%20%27q%22%3C%25.mp3",
                                        ":meta-title=" + name,
                                        ":sout=#transcode{ab=256,acodec=mpga,samplerate=44100,channels=2}:std"}));
    EXPECT_FALSE(fs::exists(folder().path("leak.ts")));

    run_vlc_command_http("close");
    const std::string tone = make_tone("tone.mp3", 660);
    const std::string list = folder().write("lists/:mine\r\n-x.m3u", "#EXTM3U\n#EXTINF:0,Mine\n" + tone + "\n");
    EXPECT_EQ(get("/play?" + url_encode(list)).status, 200);
    // VLC first opens the list itself, then plays what it holds.
    EXPECT_TRUE(comes_to_play_file(tone)) << server->log();
    EXPECT_TRUE(comes_to_play("Mine"));
    EXPECT_EQ(vlc_command_line().back(), "file://" + folder().path("lists/") + "%3Amine%0D%0A-x.m3u");
    EXPECT_FALSE(fs::exists(folder().path("leak.ts")));
}

}  // namespace
}  // namespace qs::test
