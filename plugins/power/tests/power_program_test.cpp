// Power control as the box meets it, through the whole staged program: the
// program records the actions it is asked for instead of acting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/fake_http_server.h"
#include "support/power_link.h"
#include "support/staged_program.h"

namespace qs::test {
namespace {

// The actions recorded once there are that many (or after a bounded wait).
std::string recorded_actions(const staged_program& program, size_t count) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string actions = program.power_actions();
    while (size_t(std::count(actions.begin(), actions.end(), '\n')) < count &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        actions = program.power_actions();
    }
    return actions;
}

TEST(PowerProgram, ExtrasAndConfirmationLinksActOnceEach) {
    fake_http_server vlc;
    staged_program program;
    ASSERT_TRUE(program.start_with_fake_vlc(vlc.port()));

    std::string standby = power_link(program.get("/extras").body, "hibernate");
    ASSERT_FALSE(standby.empty());
    http_answer page = program.get(standby);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(recorded_actions(program, 1), "suspend\n");
    EXPECT_NE(page.body.find("<title>Quillstream - Lecture</title>"), std::string::npos);
    // A token acts once, and a link without one asks first.
    for (const std::string& again : {standby, std::string("/shutdown?hibernate")}) {
        page = program.get(again);
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find("<title>Quillstream - Arrêt du PC</title>"), std::string::npos) << again;
    }

    std::string confirmation = program.get("/shutdown").body;
    EXPECT_NE(confirmation.find("<title>Quillstream - Arrêt du PC</title>"), std::string::npos);
    EXPECT_EQ(program.get(power_link(confirmation, "confirmed")).status, 200);
    // The PC acts once the box has its page: the record may follow the answer.
    EXPECT_EQ(recorded_actions(program, 2), "suspend\npoweroff\n");
}

}  // namespace
}  // namespace qs::test
