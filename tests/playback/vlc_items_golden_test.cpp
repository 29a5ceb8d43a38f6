// What every kind of playlist gives VLC, byte for byte: the playlist file a
// user may open, the items file our control page enqueues, and the words a
// VLC started for the play finds on its command line. The expected text is
// tests/playback/vlc_items_golden.txt; on a difference the test writes what
// it got in the build folder and names it, so that a change
// meant to alter what VLC gets is reviewed line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cd_playlist.h"
#include "dvd_playlist.h"
#include "media_fixture.h"
#include "platform/disc_address.h"
#include "playback/playlist.h"
#include "playback/vlc_start_items.h"
#include "program_folder.h"
#include "support/temp_folder.h"
#include "util/text.h"

namespace qs::test {
namespace {

// Bytes shown so that the golden file stays plain ASCII text: CR as \r, a
// backslash doubled, other control and 8-bit bytes as \xHH; LF ends a line.
std::string shown(const std::string& bytes) {
    // Turns raw bytes into a readable line form for the golden text; for example "a\r\n" becomes
    // "a\r" followed by a real line break, and the byte 0xE9 becomes "\xE9".
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n') out += '\n';
        else if (c == '\r') out += "\\r";
        else if (c == '\\') out += "\\\\";
        else if (c >= 0x20 && c < 0x7f) out += char(c);
        else {
            // Five bytes hold backslash, x, two hex digits and the terminating NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Settings map "Section/Key" names to values applied before the case runs; write builds the case's
// playlist inside the given folder and returns its path.
struct golden_case {
    const char* name;
    std::multimap<std::string, std::string> settings;
    std::function<std::string(const temp_folder&)> write;  // writes the playlist, gives its path
};

playlist_entries entries_of(const temp_folder& dir, const std::vector<std::pair<std::string, int>>& files) {
    playlist_entries entries;
    for (const auto& [file, start] : files) {
        // Absolute paths, "./" paths and anything with a scheme stay as written; for example
        // "./relative.mp3" is kept, while "Sous titres/Film.avi" is placed under the temporary
        // folder.
        const bool as_it_is = file[0] == '/' || file.starts_with("./") || file.find("://") != std::string::npos;
        entries.emplace_back(as_it_is ? file : dir.path(file), start);
    }
    return entries;
}

std::function<std::string(const temp_folder&)> built(std::vector<std::pair<std::string, int>> files) {
    // The file list is captured by value, so paths are resolved only when the case runs and the
    // folder is known.
    return [files](const temp_folder& dir) { return build_playlist(entries_of(dir, files)); };
}

// XML text of a flag setting's value: character references keep CR and LF.
std::string xml_lines(std::string text) {
    // "&" is escaped first, so the ampersands introduced by the later replacements are not escaped
    // twice; "a\r\nb" ends as "a&#13;&#10;b".
    replace_all(text, "&", "&amp;");
    replace_all(text, "<", "&lt;");
    replace_all(text, "\r", "&#13;");
    replace_all(text, "\n", "&#10;");
    return text;
}

// The user lines mix allowed options with other options, a bare path and an #EXTINF line, and use
// CRLF, LF and empty lines, so the golden text records exactly which of them survive.
const std::string user_flags_video = xml_lines(
    "#EXTVLCOPT:sout-transcode-vb=2000\r\n#EXTVLCOPT:sout-transcode-vfilter=invert:deinterlace\n\n"
    "#EXTVLCOPT:sout-deinterlace-mode=yadif\n#EXTVLCOPT:sout-transcode-fps=30000/1001\n"
    "#EXTVLCOPT:demux=dump\n#EXTVLCOPT:start-time=5\n/etc/passwd\n#EXTINF:0,x\n#EXTVLCOPT:sout-transcode-deinterlace");
const std::string user_flags_audio =
    xml_lines("#EXTVLCOPT:sout-transcode-samplerate=48000\n#EXTVLCOPT:sout-transcode-channels=1\n"
              "#EXTVLCOPT:sout-transcode-acodec=a52\n#EXTVLCOPT:sout=#std{access=file,dst=/tmp/x}\n");
const std::string user_flags_image = xml_lines(
    "#EXTVLCOPT:sout-transcode-vfilter=sepia\r\n#EXTVLCOPT:canvas-width=100\r\n#EXTVLCOPT:sout-transcode-scale=0.5");

const std::vector<golden_case>& golden_cases() {
    // The list is built once and the cases run in this order; the golden text follows the same
    // order.
    static const std::vector<golden_case> cases = {
        {"films, probed, optical output off",
         {{"Settings/OpticalOutput", "0"}},
         built({{"h264_aac51.mkv", 0}, {"mpeg2.mpg", 0}, {"ac3_program.mpg", 0}, {"hd_mp3.avi", 0},
                {"vga_ac3.avi", 0}, {"silent.mkv", 0}, {"text.avi", 0}, {"Sous titres/Film.avi", 75}})},
        {"films, probed, optical output on",
         {{"Settings/OpticalOutput", "1"}},
         built({{"h264_aac51.mkv", 0}, {"ac3_program.mpg", 0}, {"vga_ac3.avi", 120}, {"Sous titres/Film.avi", 0}})},
        {"films and songs, smart playlists off, bit rates of the settings",
         {{"VLC/SmartPlaylists", "0"}, {"VLC/VideoBitrate", "2000"}, {"VLC/AudioBitrate", "192"}},
         built({{"h264_aac51.mkv", 3}, {"mono22.mp3", 0}, {"Sous titres/Film.avi", 0}})},
        {"songs",
         {{"Settings/OpticalOutput", "1"}},
         built({{"mono22.mp3", 0}, {"mono44.mp3", 7}, {"ac3_51.mka", 0}, {"pcm.wav", 0}})},
        {"pictures, deinterlaced",
         {},
         built({{"picture.png", 30}})},
        {"a slideshow, not deinterlaced, its own size and the user's filters",
         {{"Images/Deinterlace", "0"}, {"VLC/ImageWidth", "1920"}, {"VLC/ImageHeight", "1080"},
          {"VLC/ImageBitrate", "9000"}, {"VLC/ImageFlags", user_flags_image}},
         built({{"Diaporama/a.png", 0}, {"Diaporama/b \"2\" <c> 100%.png", 0}, {"Diaporama/\xE9t\xE9.png", 0}})},
        {"the user's lines after the program's, carried or not",
         {{"VLC/VideoFlags", user_flags_video}, {"VLC/AudioFlags", user_flags_audio}},
         built({{"h264_aac51.mkv", 0}, {"text.avi", 9}, {"mono22.mp3", 0}, {"picture.png", 0}})},
        {"settings VLC would not take, still written",
         {{"VLC/VideoBitrate", "48k"}, {"VLC/AudioBitrate", ""}, {"VLC/ImageWidth", "99999"},
          {"VLC/SmartPlaylists", "0"}},
         built({{"text.avi", 0}, {"mono22.mp3", 0}, {"picture.png", 0}})},
        {"names and addresses",
         {{"VLC/SmartPlaylists", "0"}},
         built({{"Noms/-x :meta-title=y #1 +2 'q' \"d\" <b> 100%41 a=b&c;d?.mp3", 0},
                {"Noms/caf\xE9.mp3", 0},
                {"http://box.lan/radio.mp3", 0},
                {"file:///srv/a%20b.avi", 0},
                {"./relative.mp3", 0},
                {"/srv/x\n#EXTVLCOPT:demux=dump\n/srv/y.mp3", 0},
                {"/srv/notes.txt", 0}})},
        {"an empty list", {}, built({})},
        {"an audio CD",
         {},
         [](const temp_folder&) {
             return write_playlist(audiodisc::make_cd_playlist("/dev/sr0", {1, 2, 12}, "192"));
         }},
        {"an audio CD image with a name to encode",
         {},
         [](const temp_folder& dir) {
             // The cue file sits in a folder whose name has a space and '#', so its address needs
             // encoding.
             return write_playlist(audiodisc::make_cd_playlist(dir.path("CD #1/disc.cue"), {3}, "256"));
         }},
        {"DVDs and DVD files, every choice",
         {},
         [](const temp_folder& dir) {
             using namespace videodisc;
             const std::string disc = make_dvd_address(dir.path("Mes DVD/VIDEO_TS"), 2);
             // The loops give twelve blocks: for each optical value and each subtitle choice, a
             // disc with explicit choices, the same disc with empty choices, and a VOB file with
             // the second argument false.
             playlist_blocks blocks;
             for (const char* optical : {"0", "1"})
                 for (bool subtitles : {false, true}) {
                     blocks.push_back(make_dvd_playlist(disc, true, {1, subtitles ? 3 : -1, subtitles},
                                                        {optical, "192", "3000"}));
                     blocks.push_back(make_dvd_playlist(disc, true, {}, {optical, "256", "4800"}));
                     blocks.push_back(make_dvd_playlist(dir.path("Mes DVD/film.vob"), false, {-1, -1, subtitles},
                                                        {optical, "256", "4800"}));
                 }
             return write_playlist(blocks);
         }},
    };
    return cases;
}

// The media the cases name, under names of their own.
void put_media(temp_folder& dir) {
    // Every media recipe is copied under its own name; "Sous titres/Film.avi" is only a
    // placeholder with a .srt beside it, and the odd names test quoting and escaping.
    for (const media_recipe& recipe : media_recipes())
        std::filesystem::copy_file(media(recipe.name), dir.path(recipe.name));
    std::filesystem::copy_file(media("text.avi"), dir.path("text.avi"));
    dir.write("Sous titres/Film.avi", "x");
    dir.write("Sous titres/Film.srt", "1\n");
    dir.make_dir("Diaporama");
    for (const char* name : {"a.png", "b \"2\" <c> 100%.png", "\xE9t\xE9.png"})
        std::filesystem::copy_file(media("picture.png"), dir.path(std::string("Diaporama/") + name));
    dir.write("Noms/-x :meta-title=y #1 +2 'q' \"d\" <b> 100%41 a=b&c;d?.mp3", "x");
    dir.write("Noms/caf\xE9.mp3", "x");
}

std::string everything_vlc_gets(const temp_folder& dir) {
    // For each case, the settings are applied, the playlist is written, and then the playlist
    // file, the items file and the start words are appended; the items file is read after the
    // playlist is written, so that step must have refreshed it.
    std::string out;
    for (const golden_case& c : golden_cases()) {
        set_settings(c.settings);
        const std::string playlist = c.write(dir);
        out += "== " + std::string(c.name) + "\n-- playlist file\n" + shown(temp_folder::read(playlist));
        out += "-- items file\n" + shown(temp_folder::read(get_vlc_items_path()));
        out += "-- command line of a VLC started for it\n";
        // No start words for a playlist is recorded as "(none)", so a change between having words
        // and having none also shows in the text.
        if (const auto words = vlc_start_items(playlist))
            for (const std::string& word : *words) out += shown(word) + "\n";
        else out += "(none)\n";
    }
    // The temporary folder's path becomes "<dir>", so the golden text does not depend on where the
    // folder is created.
    replace_all(out, dir.path(), "<dir>");
    return out;
}

TEST(VlcItemsGolden, EveryKindOfPlaylistGivesVlcWhatItAlwaysHas) {
    temp_folder dir;
    put_media(dir);
    const std::string got = everything_vlc_gets(dir);
    const std::string golden_path = std::string(QS_SOURCE_DIR) + "/tests/playback/vlc_items_golden.txt";
    const std::string golden = temp_folder::read(golden_path);
    // On a difference the golden file is left untouched; what was produced is written in binary
    // next to the stage folder, and the test is marked failed without stopping.
    if (got != golden) {
        const std::string written = std::string(QS_STAGE_DIR) + "/../vlc_items_golden.got.txt";
        std::ofstream(written, std::ios::binary) << got;
        ADD_FAILURE() << "what VLC gets differs from " << golden_path << ": compare with " << written;
    }
}

}  // namespace
}  // namespace qs::test
