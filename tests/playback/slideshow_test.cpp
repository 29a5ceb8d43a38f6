#include <atomic>

#include "support/eventually.h"
#include "support/manual_clock.h"
#include "vlc_fixture.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;
using slideshow = vlc_fixture;

// The timers read a clock of the test's own: the test moves time and sees
// each step, so what a step does at a given time needs no waiting.
class slideshow_timing : public slideshow {
protected:
    void SetUp() override {
        slideshow::SetUp();
        vlc.set_handler([this](const recorded_request& r) {
            if (r.target == "/control.html?control=next") {
                std::lock_guard guard(lock);
                arrivals.push_back(clock.now());
                reads_at_arrival.push_back(clock.reads());
                // The time VLC takes to answer.
                clock.advance(answer_ms);
            }
            return fake_response(200, "ok");
        });
    }
    // Starts a timer at the clock's time (once it has read it).
    void start(int64_t interval) {
        start_slideshow(interval);
        ASSERT_TRUE(clock.wait_for_steps(1));
    }
    // The clock's time when each "next" arrived.
    std::vector<int64_t> times() {
        std::lock_guard guard(lock);
        return arrivals;
    }

    manual_clock clock;
    int64_t answer_ms = 0;
    std::mutex lock;
    std::vector<int64_t> arrivals;
    std::vector<size_t> reads_at_arrival;
};

TEST_F(slideshow_timing, IntervalThreeSendsNextAfterThreeSecondsEachTime) {
    answer_ms = 500;
    start(3);
    clock.set(3000);
    ASSERT_TRUE(clock.wait_for_steps(2));
    EXPECT_TRUE(times().empty()) << "3 s exactly is not past the interval";

    clock.set(3001);
    ASSERT_TRUE(vlc.wait_for_requests(1, 30s));
    // The next period counts from VLC's answer, 500 ms after the request.
    ASSERT_TRUE(clock.wait_for_steps(1));
    clock.set(6501);
    ASSERT_TRUE(clock.wait_for_steps(2));
    EXPECT_EQ(times(), std::vector<int64_t>{3001});
    clock.set(6502);
    ASSERT_TRUE(vlc.wait_for_requests(2, 30s));
    stop_slideshow();
    EXPECT_EQ(times(), (std::vector<int64_t>{3001, 6502}));
}

TEST_F(slideshow_timing, IntervalZeroSendsNextAtEveryStepWhereTimeMovedOn) {
    start(0);
    for (size_t sent = 0; sent < 3; ++sent) {
        // The clock stands still: nothing.
        ASSERT_TRUE(clock.wait_for_steps(2));
        EXPECT_EQ(times().size(), sent);
        clock.advance(1);
        ASSERT_TRUE(vlc.wait_for_requests(sent + 1, 30s));
        ASSERT_TRUE(clock.wait_for_steps(1));  // the time after VLC's answer
    }
    stop_slideshow();
    EXPECT_EQ(times(), (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(slideshow_timing, NegativeIntervalSendsNextAtOnce) {
    start_slideshow(-1);
    // With the clock standing still: at the timer's first step, after its
    // start, and at every step after.
    ASSERT_TRUE(vlc.wait_for_requests(3, 30s));
    stop_slideshow();
    std::lock_guard guard(lock);
    ASSERT_GE(reads_at_arrival.size(), 3u);
    EXPECT_EQ(reads_at_arrival[0], 2u);
    EXPECT_EQ(arrivals[2], 0);
}

// A pause holds the timer: it sends nothing however long it stays held,
// and once let go it counts a whole interval from then.
TEST_F(slideshow_timing, HeldTimerSendsNothingAndCountsAWholeIntervalOnceLetGo) {
    start(3);
    EXPECT_TRUE(hold_slideshow(slideshow_hold::hold));
    EXPECT_TRUE(slideshow_held());
    clock.set(60000);
    ASSERT_TRUE(clock.wait_for_steps(2));
    EXPECT_TRUE(times().empty()) << "a held timer sent next";

    EXPECT_FALSE(hold_slideshow(slideshow_hold::toggle));
    ASSERT_TRUE(clock.wait_for_steps(2));
    clock.set(63000);
    ASSERT_TRUE(clock.wait_for_steps(2));
    EXPECT_TRUE(times().empty()) << "3 s after it was let go is not past the interval";
    clock.set(63001);
    ASSERT_TRUE(vlc.wait_for_requests(1, 30s));
    stop_slideshow();
    EXPECT_EQ(times(), std::vector<int64_t>{63001});
}

// Holding waits for a "next" in flight: none reaches VLC after the hold.
TEST_F(slideshow, HoldWaitsForTheNextInFlight) {
    std::atomic<int> arrived{0}, answered{0};
    std::atomic<bool> holding{false};
    // VLC answers the first "next" only once the test is holding the
    // slideshow, however late the test comes to it: a hold that did not wait
    // would find it unanswered.
    vlc.set_handler([&](const recorded_request&) {
        if (++arrived == 1) eventually([&] { return holding.load(); });
        ++answered;
        return fake_response(200, "ok");
    });
    start_slideshow(-1);
    ASSERT_TRUE(eventually([&] { return arrived > 0; }));
    holding = true;
    EXPECT_TRUE(hold_slideshow(slideshow_hold::hold));
    EXPECT_EQ(answered.load(), arrived.load()) << "the hold returned with a next in flight";
    const int sent = arrived;
    EXPECT_FALSE(hold_slideshow(slideshow_hold::resume));
    EXPECT_TRUE(eventually([&] { return arrived > sent; })) << "let go, it sends again";
    stop_slideshow();
    EXPECT_FALSE(hold_slideshow(slideshow_hold::hold)) << "no timer, nothing held";
}

TEST_F(slideshow, StopWithoutTimerOrTwiceDoesNothing) {
    stop_slideshow();
    start_slideshow(3600);
    EXPECT_TRUE(slideshow_running());
    stop_slideshow();
    stop_slideshow();
    EXPECT_FALSE(slideshow_running());
    EXPECT_EQ(vlc.request_count(), 0u);
}

TEST_F(slideshow, StopsFromManyThreadsAtOnceEndTheTimerOnce) {
    manual_clock clock;
    vlc.on("/control.html", fake_response(200, "ok").after(300ms));
    for (size_t round = 0; round < 5; ++round) {
        start_slideshow(-1);
        ASSERT_TRUE(vlc.wait_for_requests(round + 1, 30s));  // its "next" in flight
        std::vector<std::thread> stoppers;
        for (int i = 0; i < 4; ++i) stoppers.emplace_back([] { stop_slideshow(); });
        for (auto& s : stoppers) s.join();
        EXPECT_FALSE(slideshow_running());
    }
    // No timer thread is left once every stop has returned: nothing more is sent.
    EXPECT_TRUE(clock.readers_ended());
}

TEST_F(slideshow, StartingAnotherTimerStopsTheCurrentOne) {
    manual_clock clock;
    vlc.on("/control.html", fake_response(200, "ok"));
    start_slideshow(-1);
    ASSERT_TRUE(vlc.wait_for_requests(1, 30s));
    const std::set<pid_t> first = clock.readers();
    start_slideshow(3600);
    EXPECT_TRUE(manual_clock::ended(first)) << "the first timer still runs";
    EXPECT_TRUE(slideshow_running());
}

}  // namespace
}  // namespace qs::test
