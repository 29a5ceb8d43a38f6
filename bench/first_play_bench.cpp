// The first play: from /play of a 720p H.264 file, with no VLC running yet,
// to the first transcoded byte, against VLC started by hand on the same file
// with the same transcode chain and the same output. Two ways of measuring:
//
//   stream (the default): the program starts for each round, with no VLC
//     running; the first byte of VLC's HTTP stream output, as the box
//     receives it; against cvlc with the control interfaces the program
//     gives its VLC, and, as a reference only, without them (both with VLC's
//     own options).
//   file: as an outside harness measures it. The transcode is written to a
//     file (Options "--sout-standard-access=file --sout-standard-mux=ts
//     --sout-standard-dst=OUT.ts", OpticalOutput 0, VLC hidden, no
//     background picture); before every round the program starts afresh,
//     with an empty home folder, and the home page is asked once; then
//     /play is timed to the first non-empty byte of OUT.ts. Against cvlc
//     with the control interfaces as a person starts it ("--extraintf
//     http:oldrc --rc-fake-tty --rc-unix SOCK --http-port N --http-password
//     P": without a password VLC 3 leaves its web interface off) and the same
//     transcode to the file, and against VLC started by the bench with the
//     program's own argument vector and environment (read from the program's
//     VLC in the first round). Also printed: when the program started VLC,
//     and how much the program's standard error received from the request to
//     the first byte. With QS_BENCH_TERMINAL_BYTES=<n>, the program's output
//     goes to a reader that takes n bytes a second through a pipe of 4 KB, as
//     a terminal that shows it (a remote one, a journal that is slow), instead
//     of to a file; the references write to a file either way.
//
// Every side gets a home folder of its own, new at each round, so that no
// side finds what VLC kept in the home of another or of an earlier round.
//
// Run by hand as a user VLC accepts (bench/run.sh runs both):
//   build/<type>/bench/first_play_bench [rounds] [stream|file]
// The sides take turns; prints the median and the spread of each and the
// ratios (goal: 1.2 or less against cvlc with the control interfaces). Ports
// from QS_BENCH_PORT, QS_BENCH_VLC_HTTP_PORT and QS_BENCH_STREAM_PORT, free
// ones otherwise; VLC is /usr/bin/vlc or QS_BENCH_VLC.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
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
#include "support/test_children.h"
#include "util/url.h"

using namespace std::chrono;
using clock_type = steady_clock;
using qs::bench::median;
using qs::bench::spread;

namespace {

const milliseconds first_byte_limit{20000};

double milliseconds_between(clock_type::time_point from, clock_type::time_point to) {
    return duration<double, std::milli>(to - from).count();
}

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

// Waits until the file holds a byte; the moment it was seen, or nothing when
// the limit passed.
bool await_file_byte(const std::string& path, clock_type::time_point until, clock_type::time_point& seen) {
    struct stat status {};
    while (clock_type::now() < until) {
        if (::stat(path.c_str(), &status) == 0 && status.st_size > 0) {
            seen = clock_type::now();
            return true;
        }
        std::this_thread::sleep_for(200us);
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

// What both ways share: VLC, the ports, the staged program and its film.
struct bench_setup {
    std::string vlc;
    int port = 0, vlc_http = 0, stream = 0;
    qs::test::staged_program program;
    std::string film;
};

bool make_film(bench_setup& setup) {
    setup.film = setup.program.folder.path("film 720p.mkv");
    return qs::test::run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc2=size=1280x720:rate=25:duration=20", "-f", "lavfi", "-i",
                                  "sine=sample_rate=48000:duration=20", "-ac", "2", "-c:v", "libx264", "-preset",
                                  "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", setup.film});
}

// A home folder new to this side and round.
std::string fresh_home(bench_setup& setup, const std::string& side, int round) {
    return setup.program.folder.make_dir("homes/" + side + "-" + std::to_string(round));
}

// The child's setup with that home in its environment.
qs::test::child_setup at_home(qs::test::child_setup how, const std::string& home) {
    std::erase_if(how.environment, [](const std::string& variable) { return variable.rfind("HOME=", 0) == 0; });
    how.environment.push_back("HOME=" + home);
    return how;
}

// The chain our playlist gives the film, as our VLC page set hands it to
// VLC; the playlist is built here as the program builds it, in its folder.
item_chain film_chain(bench_setup& setup) {
    if (::chdir(setup.program.folder.path("").c_str()) != 0) return {};
    qs::build_playlist({qs::playlist_entry(setup.film, 0)});
    return chain_of_playlist();
}

int stream_method(bench_setup& setup, int rounds) {
    qs::test::staged_program& program = setup.program;
    // The stream output as the default settings have it, on the bench's port.
    const std::string options = "--quiet --no-video-title-show --sout-standard-access=http --sout-standard-mux=ts "
                                "--sout-standard-dst=127.0.0.1:" + std::to_string(setup.stream) + "/";
    program.write_settings("<VLC><Path>" + setup.vlc + "</Path><Visible>0</Visible><Options>" + options +
                           "</Options></VLC>");
    const item_chain chain = film_chain(setup);
    if (chain.sout.empty()) {
        std::fprintf(stderr, "the playlist holds no transcode chain\n");
        return 1;
    }
    // cvlc started on the film: bare, and with the program's control
    // interfaces (on the same ports, free while the program is stopped).
    const auto on_the_film = [&](std::vector<std::string> arguments) {
        arguments.push_back("--sout=" + chain.sout);
        arguments.push_back(setup.film);
        for (const auto& option : chain.item_options) arguments.push_back(option);
        return arguments;
    };
    std::vector<std::string> bare_words = {"-I", "dummy"};
    for (auto& word : qs::split_command_words(options)) bare_words.push_back(word);
    const std::vector<std::string> bare = on_the_film(bare_words);
    ::setenv("QS_VLC_HTTP_PORT", std::to_string(setup.vlc_http).c_str(), 1);
    const std::string options_file = program.folder.path("bench-vlc-options");
    if (!qs::write_vlc_options_file(options_file, "bench")) {
        std::fprintf(stderr, "could not write VLC's options file\n");
        return 1;
    }
    const std::vector<std::string> controlled = on_the_film(qs::vlc_arguments(
        options, false, program.folder.path("http_vlc"), program.folder.path("bench-vlc-rc"), options_file));

    std::vector<double> ours, with_control, theirs, page;
    for (int r = 0; r < rounds; ++r) {
        // Ours: the program is up, VLC is not.
        const std::map<std::string, std::string> environment = {
            {"QS_VLC_HTTP_PORT", std::to_string(setup.vlc_http)},
            {"HOME", fresh_home(setup, "program", r)},
        };
        if (!program.start(environment)) {
            std::fprintf(stderr, "the program did not start\n");
            return 1;
        }
        auto asked = clock_type::now();
        auto answer = std::async(std::launch::async, [&] {
            auto a = program.get("/play?" + qs::url_encode(setup.film));
            return std::make_pair(a.status, clock_type::now());
        });
        clock_type::time_point arrived;
        bool streamed = await_first_byte(setup.stream, asked + first_byte_limit, arrived);
        auto [status, answered] = answer.get();
        program.stop();
        if (!streamed || status != 200) {
            std::fprintf(stderr, "round %d: /play answered %d, stream %s; the program's log:\n%s\n", r, status,
                         streamed ? "came" : "never came",
                         qs::test::temp_folder::read(program.folder.path("Quillstream.log")).c_str());
            return 1;
        }
        ours.push_back(milliseconds_between(asked, arrived));
        page.push_back(milliseconds_between(asked, answered));

        // cvlc: the same chain, started on the file, with and without the
        // control interfaces.
        for (auto [arguments, times, side] : {std::tuple{&controlled, &with_control, "control"},
                                              std::tuple{&bare, &theirs, "bare"}}) {
            const qs::test::child_setup how = at_home({}, fresh_home(setup, side, r));
            auto started = clock_type::now();
            pid_t pid = qs::test::start_child(setup.vlc, *arguments, how);
            streamed = pid > 0 && await_first_byte(setup.stream, started + first_byte_limit, arrived);
            if (pid > 0) qs::test::end_child(pid, 3s);
            if (!streamed) {
                std::fprintf(stderr, "round %d: cvlc never streamed\n", r);
                return 1;
            }
            times->push_back(milliseconds_between(started, arrived));
        }
    }

    const double ours_ms = median(ours), control_ms = median(with_control), theirs_ms = median(theirs);
    std::printf("first play of a 720p H.264 file to the stream, %d rounds (chain %s)\n", rounds, chain.sout.c_str());
    std::printf("/play to first byte             median %7.1f ms  (%s)  page answered after %.1f ms\n", ours_ms,
                spread(ours).c_str(), median(page));
    std::printf("cvlc, control interfaces        median %7.1f ms  (%s)\n", control_ms, spread(with_control).c_str());
    std::printf("cvlc, no control interfaces     median %7.1f ms  (%s)  reference only\n", theirs_ms,
                spread(theirs).c_str());
    std::printf("ratio to cvlc with interfaces   %7.2f (goal: 1.20 or less)\n", ours_ms / control_ms);
    std::printf("ratio to cvlc without them      %7.2f\n", ours_ms / theirs_ms);
    return 0;
}

// The program's VLC as the file way finds it: the moment it was executed (a
// child of the program that runs VLC's program), its arguments and its
// environment.
class vlc_watch {
public:
    vlc_watch(pid_t program, const std::string& vlc) : program_(program), name_(vlc.substr(vlc.rfind('/') + 1)) {
        thread_ = std::thread([this] { watch(); });
    }
    ~vlc_watch() { stop(); }
    void stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool seen() const { return pid_ > 0; }
    clock_type::time_point executed() const { return executed_; }
    // argv[0] first; empty when VLC is gone.
    std::vector<std::string> arguments() const { return words("cmdline"); }
    std::vector<std::string> environment() const { return words("environ"); }

private:
    std::string proc(pid_t pid, const std::string& what) const {
        return qs::test::temp_folder::read("/proc/" + std::to_string(pid) + "/" + what);
    }
    std::vector<std::string> words(const std::string& what) const {
        std::vector<std::string> list;
        std::string text = proc(pid_, what);
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\0', start);
            if (end == std::string::npos) end = text.size();
            list.push_back(text.substr(start, end - start));
        }
        return list;
    }
    void watch() {
        const std::string tasks = "/proc/" + std::to_string(program_) + "/task";
        while (!done_ && pid_ == 0) {
            std::error_code error;
            for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
                std::istringstream children(qs::test::temp_folder::read(task.path().string() + "/children"));
                for (pid_t child; children >> child;) {
                    std::string comm = proc(child, "comm");
                    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
                    if (comm == name_.substr(0, 15)) {
                        executed_ = clock_type::now();
                        pid_ = child;
                    }
                }
            }
            std::this_thread::sleep_for(200us);
        }
    }

    pid_t program_;
    std::string name_;
    std::atomic<bool> done_{false};
    std::atomic<pid_t> pid_{0};
    clock_type::time_point executed_;
    std::thread thread_;
};

// The program's output as a terminal takes it: a pipe of 4 KB in place of
// its output file, read at a fixed number of bytes a second. Made before the
// program starts; reads from its start until every writer (the program, its
// VLC) has closed the pipe.
class slow_terminal {
public:
    slow_terminal(const std::string& path, long bytes_per_second) : rate_(bytes_per_second) {
        std::filesystem::remove(path);
        if (::mkfifo(path.c_str(), 0600) != 0) return;
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) ::fcntl(fd_, F_SETPIPE_SZ, 4096);
    }
    ~slow_terminal() {
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ready() const { return fd_ >= 0; }
    // Once the program holds the pipe open: reading before that would take
    // the empty pipe for its end.
    void start() {
        thread_ = std::thread([this] {
            constexpr size_t piece = 256;
            char buffer[piece];
            for (;;) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 1000) < 0) return;
                ssize_t n = ::read(fd_, buffer, piece);
                if (n == 0) return;
                if (n < 0) continue;
                received += size_t(n);
                std::this_thread::sleep_for(microseconds(1000000L * n / rate_));
            }
        });
    }
    std::atomic<size_t> received{0};

private:
    long rate_;
    int fd_ = -1;
    std::thread thread_;
};

size_t file_size(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size_t(size);
}

int file_method(bench_setup& setup, int rounds) {
    qs::test::staged_program& program = setup.program;
    const char* terminal_rate = std::getenv("QS_BENCH_TERMINAL_BYTES");
    const long terminal_bytes = terminal_rate ? std::atol(terminal_rate) : 0;
    const std::string settings =
        "<Quillstream><Settings><OpticalOutput>0</OpticalOutput></Settings><VLC>" +
        (std::getenv("QS_BENCH_VLC") ? "<Path>" + setup.vlc + "</Path>" : std::string()) +
        "<Visible>0</Visible><Options>--sout-standard-access=file --sout-standard-mux=ts "
        "--sout-standard-dst=OUT.ts</Options></VLC><Appearance><Background>0</Background></Appearance>"
        "</Quillstream>";
    program.folder.write("Quillstream.xml", settings);
    // Every side runs in the program folder, so "OUT.ts" is one file.
    if (::chdir(program.folder.path("").c_str()) != 0) return 1;
    const std::string out = program.folder.path("OUT.ts");
    const std::string output_file = program.folder.path("program-output.log");
    const std::string references_output = program.folder.path("reference-output.log");
    qs::test::child_setup reference;
    reference.output_file = references_output;
    reference.unset = {"XDG_CONFIG_HOME"};
    // From the first round: the program's VLC's words, and cvlc's, with the
    // transcode chain that VLC was given.
    std::vector<std::string> by_hand, cvlc;
    std::string chain;
    qs::test::child_setup by_hand_setup = reference;

    // A reference side: from its start to the first byte of OUT.ts.
    const auto time_reference = [&](const std::vector<std::string>& arguments, const qs::test::child_setup& how,
                                    std::vector<double>& times) {
        std::filesystem::remove(out);
        auto started = clock_type::now();
        pid_t pid = qs::test::start_child(setup.vlc, arguments, how);
        clock_type::time_point seen;
        bool written = pid > 0 && await_file_byte(out, started + first_byte_limit, seen);
        if (pid > 0) qs::test::end_child(pid, 3s);
        if (written) times.push_back(milliseconds_between(started, seen));
        return written;
    };

    std::vector<double> ours, with_control, program_words, executed, page, error_bytes;
    for (int r = 0; r < rounds; ++r) {
        std::unique_ptr<slow_terminal> terminal;
        if (terminal_bytes > 0) {
            terminal = std::make_unique<slow_terminal>(output_file, terminal_bytes);
            if (!terminal->ready()) {
                std::fprintf(stderr, "cannot make the terminal's pipe\n");
                return 1;
            }
        }
        std::filesystem::remove(out);
        const std::map<std::string, std::string> environment = {
            {"QS_VLC_HTTP_PORT", std::to_string(setup.vlc_http)},
            {"HOME", fresh_home(setup, "program", r)},
        };
        if (!program.start(environment)) {
            std::fprintf(stderr, "the program did not start\n");
            return 1;
        }
        if (terminal) terminal->start();
        if (program.get("/skin/home.tpl").status != 200) {
            std::fprintf(stderr, "round %d: the home page did not answer\n", r);
            return 1;
        }
        const auto error_output = [&] { return terminal ? terminal->received.load() : file_size(output_file); };
        const size_t output_before = error_output();
        vlc_watch watch(program.pid(), setup.vlc);
        auto asked = clock_type::now();
        auto answer = std::async(std::launch::async, [&] {
            auto a = program.get("/play?" + qs::url_encode(setup.film));
            return std::make_pair(a.status, clock_type::now());
        });
        clock_type::time_point seen;
        bool written = await_file_byte(out, asked + first_byte_limit, seen);
        const size_t output_at_first_byte = error_output();
        auto [status, answered] = answer.get();
        watch.stop();
        if (written && by_hand.empty() && watch.seen()) {
            // The program's words, but for the places of its control socket
            // and options file, which go with the program.
            by_hand = watch.arguments();
            if (!by_hand.empty()) by_hand.erase(by_hand.begin());
            for (size_t i = 0; i + 1 < by_hand.size(); ++i) {
                if (by_hand[i] == "--rc-unix") by_hand[i + 1] = program.folder.path("by-hand-rc");
                if (by_hand[i] == "--config") {
                    std::filesystem::copy_file(by_hand[i + 1], program.folder.path("by-hand-options"),
                                               std::filesystem::copy_options::overwrite_existing);
                    by_hand[i + 1] = program.folder.path("by-hand-options");
                }
            }
            by_hand_setup.environment = watch.environment();
            for (const std::string& word : by_hand)
                if (word.rfind(":sout=", 0) == 0) chain = word.substr(6);
            if (!chain.empty())
                cvlc = {"-I", "dummy", "--extraintf", "http:oldrc", "--rc-fake-tty", "--rc-unix",
                        program.folder.path("cvlc-rc"), "--http-port", std::to_string(setup.vlc_http),
                        "--http-password", "bench", "--sout=" + chain, "--sout-standard-access=file", "--sout-standard-mux=ts",
                        "--sout-standard-dst=OUT.ts", setup.film};
        }
        program.stop();
        terminal.reset();
        if (!written || status != 200 || !watch.seen()) {
            std::fprintf(stderr, "round %d: /play answered %d, file %s, VLC %s; the program's log:\n%s\n", r, status,
                         written ? "written" : "never written", watch.seen() ? "started" : "never started",
                         qs::test::temp_folder::read(program.folder.path("Quillstream.log")).c_str());
            return 1;
        }
        ours.push_back(milliseconds_between(asked, seen));
        executed.push_back(milliseconds_between(asked, watch.executed()));
        page.push_back(milliseconds_between(asked, answered));
        error_bytes.push_back(double(output_at_first_byte - output_before));

        if (cvlc.empty() || !time_reference(cvlc, at_home(reference, fresh_home(setup, "cvlc", r)), with_control) ||
            !time_reference(by_hand, at_home(by_hand_setup, fresh_home(setup, "by-hand", r)), program_words)) {
            std::fprintf(stderr, "round %d: a VLC started by hand wrote nothing (its output: %s)\n", r,
                         references_output.c_str());
            return 1;
        }
    }

    const double ours_ms = median(ours), control_ms = median(with_control), words_ms = median(program_words);
    std::printf("first play of a 720p H.264 file to a file, the program started afresh each round, %d rounds%s\n",
                rounds,
                terminal_bytes > 0 ? (", its output read at " + std::to_string(terminal_bytes) + " B/s").c_str()
                                   : "");
    std::printf("(chain %s)\n", chain.c_str());
    std::printf("/play to first byte             median %7.1f ms  (%s)  VLC started after %.1f ms, page answered "
                "after %.1f ms\n",
                ours_ms, spread(ours).c_str(), median(executed), median(page));
    std::printf("cvlc, control interfaces        median %7.1f ms  (%s)\n", control_ms, spread(with_control).c_str());
    std::printf("VLC with the program's words    median %7.1f ms  (%s)\n", words_ms, spread(program_words).c_str());
    std::printf("program's standard error until the first byte: median %.0f bytes (%s)\n", median(error_bytes),
                spread(error_bytes).c_str());
    std::printf("ratio to cvlc with interfaces   %7.2f (goal: 1.20 or less)\n", ours_ms / control_ms);
    std::printf("ratio to the program's words    %7.2f (after VLC started: %.2f)\n", ours_ms / words_ms,
                (ours_ms - median(executed)) / words_ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (::geteuid() == 0) {
        std::fprintf(stderr, "VLC refuses root: run this as another user (bench/run.sh does)\n");
        return 1;
    }
    const int rounds = qs::bench::rounds_argument(argc, argv, 1, 7);
    const std::string way = argc > 2 ? argv[2] : "stream";
    if (way != "stream" && way != "file") {
        std::fprintf(stderr, "usage: first_play_bench [rounds] [stream|file]\n");
        return 2;
    }
    bench_setup setup;
    const char* vlc_env = std::getenv("QS_BENCH_VLC");
    setup.vlc = vlc_env && *vlc_env ? vlc_env : "/usr/bin/vlc";
    setup.port = qs::bench::port_from("QS_BENCH_PORT");
    setup.vlc_http = qs::bench::port_from("QS_BENCH_VLC_HTTP_PORT");
    setup.stream = qs::bench::port_from("QS_BENCH_STREAM_PORT");
    if (!make_film(setup)) {
        std::fprintf(stderr, "ffmpeg could not make the film\n");
        return 1;
    }
    setup.program.listen_on(setup.port);
    return way == "stream" ? stream_method(setup, rounds) : file_method(setup, rounds);
}
