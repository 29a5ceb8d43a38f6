// Smart playlist over a folder of 200 small media files, against running
// ffprobe on the same files once per file, one after the other and eight at
// once (xargs -P 8). Run by hand:
//   build/<type>/bench/playlist_bench [folder for the media] [rounds]
// The three take turns; prints the median and the spread of each time and of
// the ratios of each round (goal: at least 10x faster than xargs -P 8).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "bench_stats.h"
#include "playback/playlist.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

bool run(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Four small sources, copied to 200 files of the video and audio kinds.
std::vector<std::string> make_media(const std::string& dir) {
    const std::vector<std::vector<std::string>> sources = {
        {"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25:duration=1", "-f", "lavfi", "-i",
         "sine=sample_rate=48000:duration=1", "-ac", "2", "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob", "src.mpg"},
        {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=1", "-f", "lavfi", "-i",
         "sine=sample_rate=48000:duration=1", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "src.mkv"},
        {"-f", "lavfi", "-i", "sine=sample_rate=22050:duration=1", "-ac", "1", "-c:a", "libmp3lame", "src.mp3"},
        {"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1", "-ac", "2", "-c:a", "pcm_s16le", "src.wav"},
    };
    std::vector<std::string> names;
    for (auto args : sources) {
        const std::string name = args.back();
        args.back() = dir + "/" + name;
        args.insert(args.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
        if (!run(args)) {
            std::fprintf(stderr, "ffmpeg failed for %s\n", name.c_str());
            std::exit(1);
        }
        names.push_back(name);
    }
    std::vector<std::string> files;
    for (int i = 0; i < 200; ++i) {
        const std::string& src = names[size_t(i) % names.size()];
        char name[64];
        std::snprintf(name, sizeof name, "/file%03d%s", i, src.substr(src.rfind('.')).c_str());
        fs::copy_file(dir + "/" + src, dir + name, fs::copy_options::overwrite_existing);
        files.push_back(dir + name);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : (fs::temp_directory_path() / "qs-playlist-bench").string();
    const int rounds = qs::bench::rounds_argument(argc, argv, 2, 5);
    fs::create_directories(dir);
    const std::vector<std::string> files = make_media(dir);
    // The program folder: no settings file, so smart playlists are on.
    const std::string program = dir + "/program";
    fs::create_directories(program);
    if (chdir(program.c_str()) != 0) return 1;

    qs::playlist_entries entries;
    for (const auto& f : files) entries.emplace_back(f, 0);

    std::string playlist = qs::build_playlist(entries);  // warm the file cache for every side
    // The file list xargs reads, one name a line.
    const std::string list = dir + "/files.txt";
    {
        std::ofstream out(list);
        for (const auto& f : files) out << f << '\n';
    }
    const std::vector<std::string> ffprobe = {"ffprobe", "-v", "error", "-show_streams", "-show_format"};
    std::vector<std::string> xargs = {"xargs", "-d", "\n", "-a", list, "-P", "8", "-n", "1"};
    xargs.insert(xargs.end(), ffprobe.begin(), ffprobe.end());

    // The sides take turns, so a busy machine weighs on all alike.
    std::vector<double> build_times, loop_times, xargs_times, loop_ratios, xargs_ratios;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = steady_clock::now();
        playlist = qs::build_playlist(entries);
        const auto t1 = steady_clock::now();
        for (const auto& f : files) {
            std::vector<std::string> one = ffprobe;
            one.push_back(f);
            run(one);
        }
        const auto t2 = steady_clock::now();
        if (!run(xargs)) {
            std::fprintf(stderr, "xargs -P 8 ffprobe failed\n");
            return 1;
        }
        const auto t3 = steady_clock::now();
        build_times.push_back(duration<double, std::milli>(t1 - t0).count());
        loop_times.push_back(duration<double, std::milli>(t2 - t1).count());
        xargs_times.push_back(duration<double, std::milli>(t3 - t2).count());
        loop_ratios.push_back(loop_times.back() / build_times.back());
        xargs_ratios.push_back(xargs_times.back() / build_times.back());
    }

    using qs::bench::median;
    using qs::bench::spread;
    std::printf("files: %zu (%s), %d rounds, %u cores\n", files.size(), dir.c_str(), rounds,
                std::thread::hardware_concurrency());
    std::printf("build_playlist, smart playlists on: median %8.1f ms  (%s)\n", median(build_times),
                spread(build_times, "%.1f").c_str());
    std::printf("ffprobe once per file:             median %8.1f ms  (%s)\n", median(loop_times),
                spread(loop_times, "%.1f").c_str());
    std::printf("ffprobe, xargs -P 8:               median %8.1f ms  (%s)\n", median(xargs_times),
                spread(xargs_times, "%.1f").c_str());
    std::printf("faster than the ffprobe loop: median %.1fx (%s per round)\n", median(loop_ratios),
                spread(loop_ratios, "%.1f").c_str());
    std::printf("faster than xargs -P 8:       median %.1fx (%s per round; goal: at least 10x)\n",
                median(xargs_ratios), spread(xargs_ratios, "%.1f").c_str());
    return 0;
}
