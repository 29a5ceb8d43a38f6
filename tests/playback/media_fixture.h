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

namespace qs::test {

// Runs a program with its arguments, output dropped; true when it exits 0.
inline bool run_quietly(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Output of a program (stdout only); empty when it fails.
inline std::string run_for_output(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return "";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(fds[1], 1);
        ::dup2(null, 2);
        ::close(fds[0]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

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

// $TMPDIR as the process found it (the tests give each process a temporary
// folder of its own later).
inline const std::string original_tmpdir = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp");
}();

// Folder holding every file of media_recipes() plus "text.avi" (plain text).
inline const std::string& media_dir() {
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        const std::string version = "v1";  // bump when a recipe changes
        std::vector<std::string> bases;
        bases.push_back(fs::path(QS_STAGE_DIR).parent_path().string() + "/test_media");
        bases.push_back(original_tmpdir + "/qs-test-media-" + std::to_string(::getuid()));
        for (const std::string& base : bases) {
            const std::string ready = base + "/playback-" + version;
            if (fs::exists(ready + "/.complete")) return ready;
            std::error_code ec;
            fs::create_directories(base, ec);
            ::chmod(base.c_str(), 0755);
            std::string work = base + "/making-XXXXXX";
            if (ec || !::mkdtemp(work.data())) continue;
            ::chmod(work.c_str(), 0755);
            bool ok = true;
            for (const media_recipe& r : media_recipes()) {
                std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error"};
                args.insert(args.end(), r.ffmpeg_args.begin(), r.ffmpeg_args.end());
                args.push_back("-y");
                args.push_back(work + "/" + r.name);
                ok = ok && run_quietly(args);
            }
            std::ofstream(work + "/text.avi") << "This is not a film.\n";
            std::ofstream(work + "/.complete") << "ok\n";
            if (!ok) throw std::runtime_error("ffmpeg could not make the test media");
            // Another test process may have finished first: keep its folder.
            if (::rename(work.c_str(), ready.c_str()) != 0) fs::remove_all(work, ec);
            if (fs::exists(ready + "/.complete")) return ready;
        }
        throw std::runtime_error("no folder for the test media");
    }();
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
