// The folder browser's /list page for a folder of 10 000 files, served by the
// staged program through HTTP, against `ls -l` of the same folder. Run by hand:
//   build/<type>/bench/list_bench [rounds]
// Prints the median time of each and their ratio (goal: within 2x). Ports
// from QS_BENCH_PORT and QS_BENCH_VLC_HTTP_PORT, free ones otherwise.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_ports.h"
#include "bench_stats.h"
#include "support/fake_http_server.h"
#include "support/staged_program.h"
#include "util/url.h"

using namespace std::chrono;

namespace {

double ls_once(const std::string& folder) {
    std::fflush(nullptr);  // the child must not write our buffered lines again
    auto start = steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execlp("ls", "ls", "-l", folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = qs::bench::rounds_argument(argc, argv, 1, 21);
    const int file_count = 10000;

    qs::test::staged_program program;
    std::string folder = program.folder.make_dir("media/dix mille") + "/";
    for (int i = 0; i < file_count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Épisode %05d.avi", i);
        std::ofstream(folder + name) << "x";
    }
    // No background picture played at each page, no VLC started.
    program.listen_on(qs::bench::port_from("QS_BENCH_PORT"));
    if (!program.start_with_fake_vlc(qs::bench::port_from("QS_BENCH_VLC_HTTP_PORT"))) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    const std::string uri = "/list?path=" + qs::url_encode(folder);
    qs::test::http_answer first = program.get(uri);
    size_t links = 0;
    for (size_t at = first.body.find("<a "); at != std::string::npos; at = first.body.find("<a ", at + 1)) ++links;
    std::printf("/list answered %d, %zu bytes, %zu links on the page\n", first.status, first.body.size(), links);
    if (first.status != 200) return 1;

    std::vector<double> page_times, ls_times;
    for (int r = 0; r < rounds; ++r) {
        auto start = steady_clock::now();
        qs::test::http_answer answer = program.get(uri);
        page_times.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
        if (answer.status != 200) return 1;
        ls_times.push_back(ls_once(folder));
    }
    double page = qs::bench::median(page_times), ls = qs::bench::median(ls_times);
    std::printf("folder of %d files, %d rounds\n", file_count, rounds);
    std::printf("/list page   median %8.2f ms  (%s)\n", page, qs::bench::spread(page_times, "%.2f").c_str());
    std::printf("ls -l        median %8.2f ms  (%s)\n", ls, qs::bench::spread(ls_times, "%.2f").c_str());
    std::printf("ratio        %8.2f (goal: 2.00 or less)\n", page / ls);
    return 0;
}
