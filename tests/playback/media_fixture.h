#pragma once
// Media files made with ffmpeg for the playback tests, and a program folder
// with its own settings file as the current folder.
//
// The media are made once and kept beside the build (or in the temporary
// folder when the build cannot be written), so every test process of the
// suite shares them.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/shared_test_folder.h"

namespace qs::test {

// The media set, by file name. Each is one second long.
struct media_recipe {
    const char* name;
    std::vector<std::string> ffmpeg_args;  // between the inputs' "ffmpeg" and the output name
};

inline const std::vector<media_recipe>& media_recipes() {
    static const std::string five_one = "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0";
    static const std::vector<media_recipe> recipes = {
        // 1280x720 H.264 with 5.1 AAC at 48 kHz.
        {"h264_aac51.mkv",
         {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=1", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=48000:duration=1", "-filter_complex", "[1:a]" + five_one + "[a]",
          "-map", "0:v", "-map", "[a]", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}},
        // 720x576 MPEG-2 with stereo MP2 at 48 kHz, a program stream.
        {"mpeg2.mpg",
         {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=1", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "2", "-c:v", "mpeg2video", "-c:a", "mp2",
          "-f", "vob"}},
        // 720x576 MPEG-2 with AC3 5.1, an MPEG-1 program stream (as FFmpeg
        // writes an .mpg), the sound in a private stream.
        {"ac3_program.mpg",
         {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=1", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "6", "-c:v", "mpeg2video", "-c:a", "ac3",
          "-f", "mpeg"}},
        // 1280x720 MPEG-4 with stereo MP3 at 48 kHz.
        {"hd_mp3.avi",
         {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=1", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "2", "-c:v", "mpeg4", "-c:a", "libmp3lame"}},
        // 640x480 MPEG-4 whose only audio is AC3 5.1.
        {"vga_ac3.avi",
         {"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25:duration=1", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=48000:duration=1", "-filter_complex", "[1:a]" + five_one + "[a]",
          "-map", "0:v", "-map", "[a]", "-c:v", "mpeg4", "-c:a", "ac3"}},
        // Video without any audio stream.
        {"silent.mkv", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-c:v", "mpeg4"}},
        // MP3 at 22050 Hz, mono.
        {"mono22.mp3",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1", "-ac", "1", "-c:a", "libmp3lame",
          "-metadata", "title=Essai", "-metadata", "album=Disque", "-metadata", "artist=Groupe",
          "-metadata", "genre=Jazz", "-metadata", "date=2004"}},
        // MP3 at 44100 Hz, mono.
        {"mono44.mp3",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "1", "-c:a", "libmp3lame"}},
        // AC3 5.1 at 48 kHz in a Matroska audio file.
        {"ac3_51.mka",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-af", five_one, "-c:a", "ac3"}},
        // 16-bit stereo PCM at 44100 Hz.
        {"pcm.wav",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "2", "-c:a", "pcm_s16le"}},
        // A still picture.
        {"picture.png", {"-f", "lavfi", "-i", "testsrc2=size=320x240:duration=1", "-frames:v", "1"}},
    };
    return recipes;
}

// Folder holding every file of media_recipes() plus "text.avi" (plain text).
inline const std::string& media_dir() {
    static const std::string dir = shared_test_folder("playback-v3", [](const std::string& work) {
        // Bump the name above when a recipe changes.
        for (const media_recipe& r : media_recipes()) {
            std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error"};
            args.insert(args.end(), r.ffmpeg_args.begin(), r.ffmpeg_args.end());
            args.push_back("-y");
            args.push_back(work + "/" + r.name);
            if (!run_quietly(args)) throw std::runtime_error("ffmpeg could not make the test media");
        }
        std::ofstream(work + "/text.avi") << "This is not a film.\n";
    });
    return dir;
}

inline std::string media(const std::string& name) { return media_dir() + "/" + name; }

// Settings file text: <Quillstream><Section><Key>value</Key>...</Section></Quillstream>.
// Keys are "Section/Key"; a key listed twice (as "Section/Key#2") is written twice.
inline std::string settings_xml(const std::multimap<std::string, std::string>& values) {
    std::map<std::string, std::string> sections;
    for (const auto& [key, value] : values) {
        const size_t slash = key.find('/');
        std::string name = key.substr(slash + 1);
        name = name.substr(0, name.find('#'));
        sections[key.substr(0, slash)] += "<" + name + ">" + value + "</" + name + ">";
    }
    std::string xml = "<Quillstream>";
    for (const auto& [section, body] : sections) xml += "<" + section + ">" + body + "</" + section + ">";
    return xml + "</Quillstream>\n";
}

}  // namespace qs::test
