// The folder page (/skin/list.tpl of a 1 000-file folder) of a program that
// shows the skin's background picture on its menu pages, VLC running, against
// the same page of a program that shows none. Run by hand as a user VLC
// accepts (bench/run.sh does both):
//   build/<type>/bench/background_page_bench [rounds]
// The two programs take turns, a few pages each per round; prints the median
// and the spread (of the rounds' medians) of each and their ratio (goal: 1.5
// or less). The first program listens on QS_BENCH_PORT, the other on a free
// port; VLC is the real one, on free ports, streaming to a UDP port nobody
// reads.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_ports.h"
#include "bench_stats.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/staged_program.h"
#include "util/url.h"

using namespace std::chrono;
using qs::bench::median;
using qs::bench::spread;

namespace {

// One page, in milliseconds; -1 when it did not answer 200.
double page_time(const qs::test::staged_program& program, const std::string& uri) {
    const auto start = steady_clock::now();
    const qs::test::http_answer answer = program.get(uri);
    if (answer.status != 200) return -1;
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (::geteuid() == 0) {
        std::fprintf(stderr, "VLC refuses root: run this as another user (bench/run.sh does)\n");
        return 1;
    }
    const int rounds = qs::bench::rounds_argument(argc, argv, 1, 9);
    const int pages_per_round = 10;
    const int file_count = 1000;

    qs::test::staged_program shown, plain;
    const std::string folder = shown.folder.make_dir("media/mille") + "/";
    for (int i = 0; i < file_count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Film %04d.avi", i);
        std::ofstream(folder + name) << "x";
    }
    const std::string uri = "/skin/list.tpl?path=" + qs::url_encode(folder);

    shown.listen_on(qs::bench::port_from("QS_BENCH_PORT"));
    qs::test::fake_http_server no_vlc;  // never asked: that program shows no picture
    if (!shown.start_with_real_vlc(true) || !plain.start_with_fake_vlc(no_vlc.port())) {
        std::fprintf(stderr, "the programs did not start\n");
        return 1;
    }
    // The first page starts VLC on the picture; a few more let it settle.
    if (page_time(shown, uri) < 0 || page_time(plain, uri) < 0) {
        std::fprintf(stderr, "the folder page did not answer 200\n");
        return 1;
    }
    if (!qs::test::eventually([&] { return !shown.child_processes("vlc").empty(); }, seconds(20))) {
        std::fprintf(stderr, "VLC did not start\n");
        return 1;
    }
    for (int i = 0; i < 10; ++i) {
        page_time(shown, uri);
        std::this_thread::sleep_for(milliseconds(300));
    }

    std::vector<double> shown_pages, plain_pages, shown_rounds, plain_rounds;
    for (int r = 0; r < rounds; ++r) {
        std::vector<double> shown_round, plain_round;
        for (int p = 0; p < pages_per_round; ++p) {
            const double a = page_time(shown, uri), b = page_time(plain, uri);
            if (a < 0 || b < 0) {
                std::fprintf(stderr, "round %d: a page did not answer 200\n", r);
                return 1;
            }
            shown_round.push_back(a);
            plain_round.push_back(b);
        }
        shown_pages.insert(shown_pages.end(), shown_round.begin(), shown_round.end());
        plain_pages.insert(plain_pages.end(), plain_round.begin(), plain_round.end());
        shown_rounds.push_back(median(shown_round));
        plain_rounds.push_back(median(plain_round));
    }
    const bool vlc_still_runs = !shown.child_processes("vlc").empty();
    shown.stop();
    plain.stop();

    const double with = median(shown_pages), without = median(plain_pages);
    std::printf("folder page of %d files, %d rounds of %d pages each%s\n", file_count, rounds, pages_per_round,
                vlc_still_runs ? "" : " (VLC had ended!)");
    std::printf("with the background picture      median %7.2f ms  (rounds %s)\n", with,
                spread(shown_rounds, "%.2f").c_str());
    std::printf("without it                       median %7.2f ms  (rounds %s)\n", without,
                spread(plain_rounds, "%.2f").c_str());
    std::printf("ratio                            %7.2f (goal: 1.50 or less)\n", with / without);
    return 0;
}
