#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/files.h"
#include "media_fixture.h"
#include "playback/playlist.h"
#include "program_folder.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "util/log.h"

namespace qs {
namespace {

using lines = std::vector<std::string>;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The playlist text: "#EXTM3U" and the given lines, each ended by CR LF.
std::string m3u(const lines& body) {
    std::string text = "#EXTM3U\r\n";
    for (const auto& l : body) text += l + "\r\n";
    return text;
}

lines operator+(lines a, const lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string build_one(const std::string& path, int start_time = 0) {
    const std::string file = build_playlist({playlist_entry(path, start_time)});
    EXPECT_EQ(file, get_playlist_path());
    return read_file(file);
}

const std::string sout = "#EXTVLCOPT:sout=#transcode:std";
const std::string mp2v = "#EXTVLCOPT:sout-transcode-vcodec=mp2v";
// The picture fitted into 720x576 with the display shape given.
lines fitted(const char* shape) {
    return {"#EXTVLCOPT:sout-transcode-vfilter=canvas", "#EXTVLCOPT:canvas-width=720", "#EXTVLCOPT:canvas-height=576",
            std::string("#EXTVLCOPT:canvas-aspect=") + shape};
}
// The playlist lines of options, each ended by LF.
std::string lines_of(const vlc_options& options) {
    std::string text;
    for (const vlc_option& option : options) text += playlist_option_line(option) + "\n";
    return text;
}
std::string text_of(const lines& option_lines) {
    std::string text;
    for (const auto& line : option_lines) text += line + "\n";
    return text;
}
const std::string vb = "#EXTVLCOPT:sout-transcode-vb=4800";
const std::string mpga = "#EXTVLCOPT:sout-transcode-acodec=mpga";
const std::string ab = "#EXTVLCOPT:sout-transcode-ab=256";
const std::string rate = "#EXTVLCOPT:sout-transcode-samplerate=44100";
const std::string stereo = "#EXTVLCOPT:sout-transcode-channels=2";
const std::string ffmpeg_reader = "#EXTVLCOPT:demux=avformat";

const lines fixed_video = lines{sout, mp2v, vb} + fitted("16:9") + lines{ab, mpga, rate, stereo};
const lines fixed_audio = {sout, ab, mpga, rate, stereo};

// Each server (each port) has its own playlist, in a folder of this user only.
TEST(Playlist, EmptyListWritesOnlyTheHeaderInTheServersPrivateFolder) {
    test::set_settings({});
    for (const char* port : {"18123", "18124"}) {
        test::scoped_env server_port("QS_HTTP_PORT", port);
        const std::string file = build_playlist({});
        const std::string folder = get_temp_dir() + "server-" + port;
        EXPECT_EQ(file, folder + "/quillstream.m3u");
        EXPECT_EQ(read_file(file), "#EXTM3U\r\n");
        EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    }
}

// Every probed case, with the optical output off and on, smart playlists on;
// with smart playlists off every video and audio file gets the fixed set.
TEST(Playlist, OptionLinesFollowTheProbeAndTheOpticalOutput) {
    struct row {
        const char* file;
        const char* optical;
        lines options;  // with smart playlists on
        bool video;
    };
    const row rows[] = {
        // 1280x720 H.264, 5.1 AAC 48 kHz: scaled down; down-mixed unless optical.
        {"h264_aac51.mkv", "0", lines{sout, mp2v} + fitted("16:9") + lines{vb, mpga, ab, stereo}, true},
        {"h264_aac51.mkv", "1", lines{sout, mp2v} + fitted("16:9") + lines{vb, mpga, ab}, true},
        // 1280x720 with 48 kHz stereo MP3: no resampling, no channel line.
        {"hd_mp3.avi", "0", lines{sout, mp2v} + fitted("16:9") + lines{vb, mpga, ab}, true},
        {"hd_mp3.avi", "1", lines{sout, mp2v} + fitted("16:9") + lines{vb, mpga, ab}, true},
        // Exactly 720x576 is not too large.
        {"mpeg2.mpg", "0", {sout, mp2v, vb, mpga, ab}, true},
        {"mpeg2.mpg", "1", {sout, mp2v, vb, mpga, ab}, true},
        // AC3 5.1 only: passes through with optical on, else two channels.
        {"vga_ac3.avi", "0", {sout, mp2v, vb, mpga, ab, stereo}, true},
        {"vga_ac3.avi", "1", {sout, mp2v, vb}, true},
        {"vga_ac3.avi", "yes", {sout, mp2v, vb, mpga, ab}, true},
        {"silent.mkv", "0", {sout, mp2v, vb}, true},
        // An MPEG-1 program stream with AC3: read by FFmpeg, whose reader
        // keeps its sound (VLC's own then sends nothing at all).
        {"ac3_program.mpg", "1", {sout, mp2v, vb, ffmpeg_reader}, true},
        {"ac3_program.mpg", "0", {sout, mp2v, vb, mpga, ab, stereo, ffmpeg_reader}, true},
        // Not a film at all: the fixed set.
        {"text.avi", "0", fixed_video, true},
        {"text.avi", "1", fixed_video, true},
        // Mono goes out as stereo, resampled or not, with the optical
        // output on or off.
        {"mono22.mp3", "0", {sout, mpga, rate, ab, stereo}, false},
        {"mono22.mp3", "1", {sout, mpga, rate, ab, stereo}, false},
        {"mono44.mp3", "0", {sout, mpga, ab, stereo}, false},
        {"mono44.mp3", "1", {sout, mpga, ab, stereo}, false},
        // AC3 audio file: passed as it is with optical on, still to the box.
        {"ac3_51.mka", "0", {sout, mpga, ab, stereo}, false},
        {"ac3_51.mka", "1", {sout}, false},
        {"pcm.wav", "1", {sout, mpga, ab}, false},
    };
    for (const row& r : rows) {
        const std::string path = test::media(r.file);
        const std::string name = playlist_display_name(path);
        for (const char* smart : {"1", "0"}) {
            test::set_settings({{"Settings/OpticalOutput", r.optical}, {"VLC/SmartPlaylists", smart}});
            const lines options = std::string(smart) == "1" ? r.options : r.video ? fixed_video : fixed_audio;
            EXPECT_EQ(build_one(path), m3u(lines{"#EXTINF:0," + name} + options + lines{path}))
                << r.file << " optical " << r.optical << " smart " << smart;
        }
    }
}

TEST(Playlist, FixedSetUsesConfiguredBitRatesAndOnlyExactOneMeansSmart) {
    test::set_settings({{"VLC/SmartPlaylists", "yes"}, {"VLC/VideoBitrate", "2000"}, {"VLC/AudioBitrate", "192"}});
    const std::string path = "/srv/Films/Movie.avi";
    EXPECT_EQ(build_one(path), m3u(lines{"#EXTINF:0,Movie", sout, mp2v, "#EXTVLCOPT:sout-transcode-vb=2000"} +
                                   fitted("16:9") +
                                   lines{"#EXTVLCOPT:sout-transcode-ab=192", mpga, rate, stereo, path}));
}

TEST(Playlist, SubtitlesComeAfterOptionsAndStartTimeJustBeforeThePath) {
    test::set_settings({{"VLC/SmartPlaylists", "0"}});
    test::temp_folder dir;
    const std::string film = dir.write("Films/Movie.avi", "x");
    const std::string subtitles = dir.write("Films/Movie.srt", "1\n");
    EXPECT_EQ(build_one(film, 90),
              m3u(lines{"#EXTINF:0,Movie"} + fixed_video +
                  lines{"#EXTVLCOPT:sub-file=" + subtitles, "#EXTVLCOPT:sout-transcode-soverlay",
                        "#EXTVLCOPT:start-time=90", film}));
    // Audio files get a start time but never subtitles.
    const std::string song = dir.write("Films/Movie.mp3", "x");
    EXPECT_EQ(build_one(song, 12),
              m3u(lines{"#EXTINF:0,Movie"} + fixed_audio + lines{"#EXTVLCOPT:start-time=12", song}));
    // A subtitle folder of that name is not a subtitle file.
    std::filesystem::remove(subtitles);
    dir.make_dir("Films/Movie.srt");
    EXPECT_EQ(build_one(film), m3u(lines{"#EXTINF:0,Movie"} + fixed_video + lines{film}));
}

TEST(Playlist, PictureIsReadThroughTheFakeInputWithoutProbeOrStartTime) {
    const std::string picture = test::media("picture.png");
    const lines head = {"#EXTINF:0,picture", sout, "#EXTVLCOPT:sout-transcode-width=720",
                        "#EXTVLCOPT:sout-transcode-height=576", "#EXTVLCOPT:sout-transcode-vb=4800", mp2v};
    test::set_settings({});
    EXPECT_EQ(build_one(picture, 30),
              m3u(head + lines{"#EXTVLCOPT:sout-transcode-vfilter=deinterlace", "#EXTVLCOPT:sout-deinterlace-mode=blend",
                               "#EXTVLCOPT:fake-file=" + picture, "fake:"}));
    test::set_settings({{"Images/Deinterlace", "0"}, {"VLC/ImageFlags", "#EXTVLCOPT:a=1"}});
    EXPECT_EQ(build_one(picture), m3u(head + lines{"#EXTVLCOPT:fake-file=" + picture, "#EXTVLCOPT:a=1", "fake:"}));
    test::set_settings({{"VLC/ImageWidth", "1920"}, {"VLC/ImageHeight", "1080"}, {"VLC/ImageBitrate", "9000"},
                        {"Images/Deinterlace", "true"}});
    EXPECT_EQ(build_one(picture),
              m3u({"#EXTINF:0,picture", sout, "#EXTVLCOPT:sout-transcode-width=1920",
                   "#EXTVLCOPT:sout-transcode-height=1080", "#EXTVLCOPT:sout-transcode-vb=9000", mp2v,
                   "#EXTVLCOPT:fake-file=" + picture, "fake:"}));
}

TEST(Playlist, FlagLinesEndWithCrLfAndFollowTheOptionsOfEveryEntry) {
    // CR LF inside the value (as character references: XML parsers fold raw CR LF), no final line end.
    test::set_settings({{"VLC/VideoFlags", "#EXTVLCOPT:one=1&#13;&#10;#EXTVLCOPT:two=2"},
                        {"VLC/AudioFlags", "#EXTVLCOPT:audio=1\n"}});
    const std::string film = test::media("mpeg2.mpg");
    const std::string song = test::media("mono22.mp3");
    const std::string file = build_playlist({playlist_entry(film, 0), playlist_entry(song, 0), playlist_entry(film, 0)});
    const lines film_block = {"#EXTINF:0,mpeg2", sout, mp2v, vb, mpga, ab, "#EXTVLCOPT:one=1", "#EXTVLCOPT:two=2", film};
    EXPECT_EQ(read_file(file), m3u(film_block + lines{"#EXTINF:0,mono22", sout, mpga, rate, ab, stereo,
                                                      "#EXTVLCOPT:audio=1", song} + film_block));
}

// AC3 for the optical output needs no option of its own, and still goes
// through the chain to the box, with the flags.
TEST(Playlist, SongThatNeedsNoOptionStillGetsTheChainAndItsFlags) {
    test::set_settings({{"Settings/OpticalOutput", "1"}, {"VLC/AudioFlags", "#EXTVLCOPT:audio=1"}});
    const std::string song = test::media("ac3_51.mka");
    EXPECT_EQ(build_one(song), m3u({"#EXTINF:0,ac3_51", sout, "#EXTVLCOPT:audio=1", song}));
}

TEST(Playlist, EntriesOfNoMediaKindWriteNothing) {
    test::set_settings({});
    EXPECT_EQ(build_playlist({playlist_entry("/srv/notes.txt", 0), playlist_entry("/srv/Films/Movie", 0)}),
              get_playlist_path());
    EXPECT_EQ(read_file(get_playlist_path()), "#EXTM3U\r\n");
}

TEST(Playlist, DisplayNameIsTheLastPartCutBeforeItsLastDot) {
    struct row { const char* path; const char* name; };
    const row rows[] = {
        {"/srv/Films/Movie.avi", "Movie"}, {"/srv/Films/a.b.avi", "a.b"}, {"Movie.avi", "Movie"},
        {"/srv/Films.d/readme", "readme"}, {"/srv/Films/", ""}, {"/srv/Été/Café.mkv", "Café"},
    };
    for (const row& r : rows) EXPECT_EQ(playlist_display_name(r.path), r.name) << r.path;
}

TEST(Playlist, AccentedPathsAreWrittenAsUtf8) {
    test::set_settings({{"VLC/SmartPlaylists", "0"}});
    test::temp_folder dir;
    const std::string film = dir.write("Vidéos d'été/Café à Noël.avi", "x");
    const std::string subtitles = dir.write("Vidéos d'été/Café à Noël.srt", "x");
    EXPECT_EQ(build_one(film), m3u(lines{"#EXTINF:0,Café à Noël"} + fixed_video +
                                   lines{"#EXTVLCOPT:sub-file=" + subtitles, "#EXTVLCOPT:sout-transcode-soverlay", film}));
}

TEST(Playlist, PathsWithLineBreaksAreNotWritten) {
    // A line break would let a file name add option lines of its own.
    test::set_settings({{"VLC/SmartPlaylists", "0"}});
    const std::string path = "/srv/x\n#EXTVLCOPT:sout=#std{access=file,dst=/tmp/owned}\n/srv/y.avi";
    EXPECT_EQ(build_one(path), "#EXTM3U\r\n");
    EXPECT_EQ(build_one("/srv/a\rb.avi"), "#EXTM3U\r\n");
}

// An entry names a file or an address VLC plays, and stays one item line:
// "#EXTVLCOPT:demux=dump,x.avi" as an entry once made VLC copy any file
// wherever a second entry's demuxdump-file said.
TEST(Playlist, OnlyLocalPathsAndPlayableAddressesBecomeItemLines) {
    test::set_settings({{"VLC/SmartPlaylists", "0"}});
    struct row {
        std::string path;
        bool kept;
    };
    const row rows[] = {
        {"#EXTVLCOPT:demux=dump,x.avi", false},
        {"#EXTVLCOPT:demuxdump-file=/srv/skins/leak.avi", false},
        {" #EXTVLCOPT:demux=dump,x.avi", false},  // VLC's reader skips the blank
        {"\t#x.avi", false},
        {"screen://x.avi", false},
        {"fd://0.avi", false},
        {"vlc://quit.avi", false},
        {"concat:/srv/a.avi|/srv/b.avi", false},
        {"/srv/x\r\n#EXTVLCOPT:demux=dump\r\n/srv/y.avi", false},
        {std::string("/srv/nul\0.avi", 13), false},
        {"/srv/#1 hits \"100%\" <b>.avi", true},
        {"Films/#2.avi", true},
        {"a.avi", true},
        {"file:///srv/a.avi", true},
        {"HTTP://box.lan/film.avi", true},
        {"https://box.lan/f%20ilm.avi", true},
    };
    playlist_entries entries;
    lines expected_items;
    for (const row& r : rows) {
        entries.emplace_back(r.path, 0);
        if (r.kept) expected_items.push_back(r.path);
    }
    std::istringstream text(read_file(build_playlist(entries)));
    lines items;
    for (std::string line; std::getline(text, line);) {
        ASSERT_TRUE(!line.empty() && line.back() == '\r') << "every line ends with CR LF";
        line.pop_back();
        if (line.rfind("#EXTM3U", 0) == 0 || line.rfind("#EXTINF:0,", 0) == 0) continue;
        if (line.rfind("#EXTVLCOPT:", 0) == 0) continue;  // the fixed set
        items.push_back(line);
    }
    EXPECT_EQ(items, expected_items);
}

TEST(Playlist, TranscodeOptionRules) {
    EXPECT_EQ(lines_of(make_video_transcode_options(720, 577, "100")),
              mp2v + "\n" + text_of(fitted("4:3")) + "#EXTVLCOPT:sout-transcode-vb=100\n");
    EXPECT_EQ(lines_of(make_video_transcode_options(720, 576, "4800")), mp2v + "\n" + vb + "\n");
    EXPECT_EQ(lines_of(make_video_transcode_options(-1, -1, "4800")), mp2v + "\n" + vb + "\n");
    // A picture larger than the box goes into the nearer of its two shapes,
    // by the shape it is shown with (its samples may not be square).
    struct { int width, height; double sample_aspect; const char* shape; } larger[] = {
        {721, 576, 1, "4:3"},     {1280, 720, 1, "16:9"},     {960, 720, 1, "4:3"},  {1280, 544, 1, "16:9"},
        {360, 640, 1, "4:3"},     {1440, 1080, 4.0 / 3, "16:9"}, {1440, 1080, 1, "4:3"}, {1024, 720, 1, "4:3"},
        {1120, 720, 1, "16:9"},
    };
    for (const auto& c : larger)
        EXPECT_EQ(lines_of(make_video_transcode_options(c.width, c.height, "", c.sample_aspect)),
                  mp2v + "\n" + text_of(fitted(c.shape)) + vb + "\n")
            << c.width << "x" << c.height << " samples " << c.sample_aspect;

    EXPECT_EQ(lines_of(make_audio_transcode_options("ac3", 48000, 6, "256", "1")), "");
    EXPECT_EQ(lines_of(make_audio_transcode_options("ac3", 48000, 2, "", "0")), mpga + "\n" + ab + "\n" + stereo + "\n");
    EXPECT_EQ(lines_of(make_audio_transcode_options("aac", 44100, 6, "256", "0")), mpga + "\n" + ab + "\n" + stereo + "\n");
    EXPECT_EQ(lines_of(make_audio_transcode_options("aac", 44100, 6, "256", "")), mpga + "\n" + ab + "\n");
    EXPECT_EQ(lines_of(make_audio_transcode_options("AC3", 32000, 2, "256", "1")), mpga + "\n" + rate + "\n" + ab + "\n");
    // Mono goes out as stereo at the rate asked for, whatever its sample
    // rate and the optical output.
    EXPECT_EQ(lines_of(make_audio_transcode_options("mp3", 48000, 1, "256", "0")), mpga + "\n" + ab + "\n" + stereo + "\n");
    EXPECT_EQ(lines_of(make_audio_transcode_options("mp3", 44100, 1, "", "1")), mpga + "\n" + ab + "\n" + stereo + "\n");
    EXPECT_EQ(lines_of(make_audio_transcode_options("mp3", 48000, 1, "128", "yes")),
              mpga + "\n#EXTVLCOPT:sout-transcode-ab=128\n" + stereo + "\n");
    EXPECT_EQ(lines_of(make_audio_transcode_options("ac3", 48000, 1, "256", "0")), mpga + "\n" + ab + "\n" + stereo + "\n");
    EXPECT_EQ(lines_of(make_audio_transcode_options("mp3", 22050, 1, "256", "1")),
              mpga + "\n" + rate + "\n" + ab + "\n" + stereo + "\n");
}

// The files of a list are probed side by side: each entry must still get
// exactly the block it gets alone, in the list's order, whatever else the
// list holds (files FFmpeg cannot read, one it may not open, a named pipe
// that would block a probe for ever, a cut-off film).
TEST(Playlist, EntriesProbedSideBySideGetTheBlocksTheyGetAloneInListOrder) {
    test::set_settings({{"Settings/OpticalOutput", "0"}});
    test::temp_folder dir;
    const std::string unreadable = dir.path("locked.mkv");
    std::filesystem::copy_file(test::media("h264_aac51.mkv"), unreadable);
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    const std::string pipe = dir.path("pipe.mpg");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string cut = dir.path("cut.avi");
    const std::string whole = read_file(test::media("hd_mp3.avi"));
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 3);

    std::vector<std::string> paths;
    for (const auto& recipe : test::media_recipes()) paths.push_back(test::media(recipe.name));
    paths.insert(paths.end(), {test::media("text.avi"), unreadable, pipe, cut, dir.path("missing.wav"),
                               "/srv/notes.txt"});
    // More entries than cores, the same file more than once, in shifted orders.
    std::vector<std::string> list;
    for (size_t round = 0; round < 3; ++round)
        for (size_t i = 0; i < paths.size(); ++i) list.push_back(paths[(i * (round + 1) + round) % paths.size()]);

    std::string alone = "#EXTM3U\r\n";
    playlist_entries entries;
    for (const std::string& path : list) {
        alone += build_one(path).substr(std::string("#EXTM3U\r\n").size());
        entries.emplace_back(path, 0);
    }
    EXPECT_EQ(read_file(build_playlist(entries)), alone);
    // Probed blocks are among them, not only the fixed set.
    EXPECT_NE(alone.find(sout + "\r\n" + mp2v + "\r\n" + fitted("16:9").front()), std::string::npos);
}

std::vector<std::string> log_messages(const std::string& path) {
    std::vector<std::string> messages;
    std::istringstream in(read_file(path));
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        messages.push_back(l.substr(l.find(": ") + 2));  // after "dd/mm HH:MM:SS: "
    }
    return messages;
}

TEST(Playlist, EveryStepIsLogged) {
    test::set_settings({{"Settings/OpticalOutput", "0"}});
    test::temp_folder dir;
    const std::string log = dir.path("Quillstream.log");
    open_log(log, false);
    const std::string hd = test::media("h264_aac51.mkv"), text = test::media("text.avi");
    const std::string song = test::media("mono22.mp3"), silent = test::media("silent.mkv");
    const std::string picture = test::media("picture.png");
    build_playlist({playlist_entry(hd, 0), playlist_entry(text, 0), playlist_entry("/srv/notes.txt", 0),
                    playlist_entry(song, 0), playlist_entry(silent, 0), playlist_entry(picture, 0)});
    test::set_settings({{"VLC/SmartPlaylists", "0"}});
    build_playlist({playlist_entry(song, 0)});
    close_log();
    EXPECT_EQ(log_messages(log), (std::vector<std::string>{
        "Début de construction de playlist",
        "Ajout de [" + hd + "]",
        "File [" + hd + "] recognized, smart playlist",
        "Video track found in : [" + hd + "]",
        "Audio track found in : [" + hd + "]",
        "VideoWidth: [1280]",
        "VideoHeight: [720]",
        "NbChannel: [6], Optical: [false]",
        "Ajout de [" + text + "]",
        "File [" + text + "] not recognized, basic playlist",
        "Ajout de [/srv/notes.txt]",
        "Ajout de [" + song + "]",
        "File [" + song + "] recognized, smart playlist",
        "Audio track found in : [" + song + "]",
        "AudioSamplerate: [22050]",
        "Ajout de [" + silent + "]",
        "File [" + silent + "] recognized, smart playlist",
        "Video track found in : [" + silent + "]",
        "No audio stream in [" + silent + "]",
        "Ajout de [" + picture + "]",
        "Fin de construction de la playlist",
        "Début de construction de playlist",
        "Ajout de [" + song + "]",
        "File [" + song + "] not recognized, basic playlist",
        "Fin de construction de la playlist",
    }));
}

}  // namespace
}  // namespace qs
