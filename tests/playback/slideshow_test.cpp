#include "vlc_fixture.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;
using slideshow = vlc_fixture;
using clock_type = std::chrono::steady_clock;

class slideshow_timing : public slideshow {
protected:
    void SetUp() override {
        slideshow::SetUp();
        vlc.set_handler([this](const recorded_request& r) {
            if (r.target == "/control.html?control=next") {
                std::lock_guard guard(lock);
                arrivals.push_back(clock_type::now());
            }
            return fake_response(200, "ok");
        });
    }
    // When each "next" arrived, counted from the start.
    std::vector<std::chrono::milliseconds> times() {
        std::lock_guard guard(lock);
        std::vector<std::chrono::milliseconds> out;
        for (auto t : arrivals) out.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(t - start));
        return out;
    }

    std::mutex lock;
    std::vector<clock_type::time_point> arrivals;
    clock_type::time_point start = clock_type::now();
};

TEST_F(slideshow_timing, IntervalThreeSendsNextAfterThreeSecondsEachTime) {
    start = clock_type::now();
    start_slideshow(3);
    std::this_thread::sleep_for(6700ms);
    stop_slideshow();
    auto t = times();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_GE(t[0], 3000ms);
    EXPECT_LT(t[0], 4500ms);
    EXPECT_GE(t[1] - t[0], 3000ms);
}

TEST_F(slideshow_timing, IntervalZeroSendsNextAtEveryStep) {
    start = clock_type::now();
    start_slideshow(0);
    std::this_thread::sleep_for(1050ms);
    stop_slideshow();
    auto t = times();
    ASSERT_GE(t.size(), 3u);
    EXPECT_GE(t[0], 100ms);  // not at once: time must have moved on
}

TEST_F(slideshow_timing, NegativeIntervalSendsNextAtOnce) {
    start = clock_type::now();
    start_slideshow(-1);
    std::this_thread::sleep_for(450ms);
    stop_slideshow();
    auto t = times();
    ASSERT_GE(t.size(), 2u);
    EXPECT_LT(t[0], 100ms);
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
    vlc.on("/control.html", fake_response(200, "ok").after(300ms));  // a "next" in flight
    for (int round = 0; round < 5; ++round) {
        start_slideshow(-1);
        std::this_thread::sleep_for(20ms);
        std::vector<std::thread> stoppers;
        for (int i = 0; i < 4; ++i) stoppers.emplace_back([] { stop_slideshow(); });
        for (auto& s : stoppers) s.join();
        EXPECT_FALSE(slideshow_running());
    }
    // No "next" is sent once every stop has returned.
    size_t count = vlc.request_count();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(vlc.request_count(), count);
}

TEST_F(slideshow, StartingAnotherTimerStopsTheCurrentOne) {
    vlc.on("/control.html", fake_response(200, "ok"));
    start_slideshow(-1);
    ASSERT_TRUE(vlc.wait_for_requests(1, 5s));
    start_slideshow(3600);
    size_t count = vlc.request_count();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(vlc.request_count(), count);
}

}  // namespace
}  // namespace qs::test
