// The first play: from /play of a 720p H.264 file, with no VLC running yet,
// to the first byte of the transcoded stream, against cvlc started on the
// same file with the same transcode chain and the same stream output: with
// the control interfaces the program gives its VLC, and, as a reference
// only, without them. Run by hand as a user VLC accepts (bench/run.sh does
// both):
//   build/<type>/bench/first_play_bench [rounds]
// The three take turns; prints the median and the spread of each and the
// ratios (goal: 1.2 or less against cvlc with the control interfaces). Ports
// from QS_BENCH_PORT, QS_BENCH_VLC_HTTP_PORT and QS_BENCH_STREAM_PORT, free
// ones otherwise; VLC is
// /usr/bin/vlc or QS_BENCH_VLC.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_ports.h"
#include "bench_stats.h"
#include "platform/child_process.h"
#include "playback/playlist.h"
#include "playback/vlc_items.h"
#include "playback/vlc_options.h"
#include "playback/vlc_process.h"
#include "support/run_tool.h"
#include "support/staged_program.h"
#include "util/url.h"

using namespace std::chrono;
using clock_type = steady_clock;
using qs::bench::median;
using qs::bench::spread;

namespace {

const milliseconds first_byte_limit{20000};

// Connects to the stream output as the box would, as soon as it listens, and
// waits for the first byte of the stream's body; the moment it came, or
// nothing when the limit passed.
bool await_first_byte(int port, clock_type::time_point until, clock_type::time_point& arrived) {
    while (clock_type::now() < until) {
        int fd = qs::test::connect_to_loopback(port);
        if (fd < 0) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        const std::string request = "GET / HTTP/1.0\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
            ::close(fd);
            continue;
        }
        std::string head;
        char buffer[4096];
        for (;;) {
            int left = int(duration_cast<milliseconds>(until - clock_type::now()).count());
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, size_t(n));
            size_t end = head.find("\r\n\r\n");
            if (end != std::string::npos && head.size() > end + 4) {
                arrived = clock_type::now();
                ::close(fd);
                return true;
            }
        }
        ::close(fd);
    }
    return false;
}

// The options VLC gets for the playlist's one item, from the items the
// program wrote beside it: the transcode chain, and the others.
struct item_chain {
    std::string sout;
    std::vector<std::string> item_options;
};

item_chain chain_of_playlist() {
    item_chain chain;
    std::ifstream in(qs::get_vlc_items_path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<qs::vlc_item> items = qs::read_vlc_items_text(text);
    if (items.empty()) return chain;
    for (const std::string& option : items.front().options) {
        if (option.rfind("sout=", 0) == 0) chain.sout = option.substr(5);
        else chain.item_options.push_back(":" + option);
    }
    return chain;
}

}  // namespace

int main(int argc, char** argv) {
    if (::geteuid() == 0) {
        std::fprintf(stderr, "VLC refuses root: run this as another user (bench/run.sh does)\n");
        return 1;
    }
    const int rounds = qs::bench::rounds_argument(argc, argv, 1, 7);
    const char* vlc_env = std::getenv("QS_BENCH_VLC");
    const std::string vlc = vlc_env && *vlc_env ? vlc_env : "/usr/bin/vlc";
    const int port = qs::bench::port_from("QS_BENCH_PORT");
    const int vlc_http = qs::bench::port_from("QS_BENCH_VLC_HTTP_PORT");
    const int stream = qs::bench::port_from("QS_BENCH_STREAM_PORT");

    qs::test::staged_program program;
    const std::string film = program.folder.path("film 720p.mkv");
    if (!qs::test::run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=1280x720:rate=25:duration=20", "-f", "lavfi", "-i",
                                "sine=sample_rate=48000:duration=20", "-ac", "2", "-c:v", "libx264", "-preset",
                                "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", film})) {
        std::fprintf(stderr, "ffmpeg could not make the film\n");
        return 1;
    }
    // The stream output as the default settings have it, on the bench's port.
    const std::string options = "--quiet --no-video-title-show --sout-standard-access=http --sout-standard-mux=ts "
                                "--sout-standard-dst=127.0.0.1:" + std::to_string(stream) + "/";
    program.write_settings("<VLC><Path>" + vlc + "</Path><Visible>0</Visible><Options>" + options +
                           "</Options></VLC>");

    // The chain our playlist gives this film, as our VLC page set hands it to
    // VLC; the playlist is built here as the program builds it.
    if (::chdir(program.folder.path("").c_str()) != 0) return 1;
    qs::build_playlist({qs::playlist_entry(film, 0)});
    const item_chain chain = chain_of_playlist();
    if (chain.sout.empty()) {
        std::fprintf(stderr, "the playlist holds no transcode chain\n");
        return 1;
    }
    // cvlc started on the film: bare, and with the program's control
    // interfaces (on the same ports, free while the program is stopped).
    const auto on_the_film = [&](std::vector<std::string> arguments) {
        arguments.push_back("--sout=" + chain.sout);
        arguments.push_back(film);
        for (const auto& option : chain.item_options) arguments.push_back(option);
        return arguments;
    };
    std::vector<std::string> bare_words = {"-I", "dummy"};
    for (auto& word : qs::split_command_words(options)) bare_words.push_back(word);
    const std::vector<std::string> bare = on_the_film(bare_words);
    ::setenv("QS_VLC_HTTP_PORT", std::to_string(vlc_http).c_str(), 1);
    const std::string options_file = program.folder.path("bench-vlc-options");
    if (!qs::write_vlc_options_file(options_file, "bench")) {
        std::fprintf(stderr, "could not write VLC's options file\n");
        return 1;
    }
    const std::vector<std::string> controlled = on_the_film(qs::vlc_arguments(
        options, false, program.folder.path("http_vlc"), program.folder.path("bench-vlc-rc"), options_file));

    const std::map<std::string, std::string> environment = {
        {"QS_VLC_HTTP_PORT", std::to_string(vlc_http)},
    };
    program.listen_on(port);

    std::vector<double> ours, with_control, theirs, page;
    for (int r = 0; r < rounds; ++r) {
        // Ours: the program is up, VLC is not.
        if (!program.start(environment)) {
            std::fprintf(stderr, "the program did not start\n");
            return 1;
        }
        auto asked = clock_type::now();
        auto answer = std::async(std::launch::async, [&] {
            auto a = program.get("/play?" + qs::url_encode(film));
            return std::make_pair(a.status, clock_type::now());
        });
        clock_type::time_point arrived;
        bool streamed = await_first_byte(stream, asked + first_byte_limit, arrived);
        auto [status, answered] = answer.get();
        program.stop();
        if (!streamed || status != 200) {
            std::fprintf(stderr, "round %d: /play answered %d, stream %s; the program's log:\n%s\n", r, status,
                         streamed ? "came" : "never came",
                         qs::test::temp_folder::read(program.folder.path("Quillstream.log")).c_str());
            return 1;
        }
        ours.push_back(duration<double, std::milli>(arrived - asked).count());
        page.push_back(duration<double, std::milli>(answered - asked).count());

        // cvlc: the same chain, started on the file, with and without the
        // control interfaces.
        for (auto [arguments, times] : {std::pair{&controlled, &with_control}, std::pair{&bare, &theirs}}) {
            auto started = clock_type::now();
            pid_t pid = qs::spawn_process(vlc, *arguments);
            streamed = pid > 0 && await_first_byte(stream, started + first_byte_limit, arrived);
            if (pid > 0) qs::terminate_process(pid, 3s);
            if (!streamed) {
                std::fprintf(stderr, "round %d: cvlc never streamed\n", r);
                return 1;
            }
            times->push_back(duration<double, std::milli>(arrived - started).count());
        }
    }

    const double ours_ms = median(ours), control_ms = median(with_control), theirs_ms = median(theirs);
    std::printf("first play of a 720p H.264 file, %d rounds (chain %s)\n", rounds, chain.sout.c_str());
    std::printf("/play to first byte             median %7.1f ms  (%s)  page answered after %.1f ms\n", ours_ms,
                spread(ours).c_str(), median(page));
    std::printf("cvlc, control interfaces        median %7.1f ms  (%s)\n", control_ms, spread(with_control).c_str());
    std::printf("cvlc, no control interfaces     median %7.1f ms  (%s)  reference only\n", theirs_ms,
                spread(theirs).c_str());
    std::printf("ratio to cvlc with interfaces   %7.2f (goal: 1.20 or less)\n", ours_ms / control_ms);
    std::printf("ratio to cvlc without them      %7.2f\n", ours_ms / theirs_ms);
    return 0;
}
