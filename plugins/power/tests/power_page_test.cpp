// /shutdown through the real plug-in library, loaded in this process: the
// power control it reaches is the recording one these tests install in the
// process's slot, never the PC's.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

#include "pages/page_tokens.h"
#include "pages/plugin_host.h"
#include "program/builtin_pages.h"
#include "platform/power.h"
#include "power_request.h"
#include "server/server_harness.h"
#include "support/page_engine_folder.h"
#include "support/power_link.h"
#include "util/settings.h"

namespace qs::test {
namespace {

namespace fs = std::filesystem;

const std::string confirmation_title = "<title>Quillstream - Arrêt du PC</title>";
const std::string play_title = "<title>Quillstream - Lecture</title>";

// Records the actions; with the gate closed, each action first waits (a
// bounded time) until the test says the box has its whole page.
class recording_control : public power_control {
public:
    void start(power_action action) override {
        std::unique_lock lock(lock_);
        bool page_first = !gated_ || opened_.wait_for(lock, 30s, [this] { return gate_open_; });
        actions_.push_back(std::string(power_action_name(action)) + (page_first ? "" : " before the page"));
    }
    std::vector<std::string> actions() const {
        std::lock_guard lock(lock_);
        return actions_;
    }
    void close_gate() { gated_ = true; }
    void open_gate() {
        std::lock_guard lock(lock_);
        gate_open_ = true;
        opened_.notify_all();
    }

private:
    mutable std::mutex lock_;
    std::condition_variable opened_;
    bool gated_ = false;
    bool gate_open_ = false;
    std::vector<std::string> actions_;
};

// A token a page of ours would have issued for that link.
std::string token_for(const std::string& scope) { return issue_page_token(scope); }

class PowerPage : public ::testing::Test {
protected:
    void SetUp() override {
        folder.add_staged_plugin("power", "qs_power.so");
        fs::copy(fs::path(QS_STAGE_DIR) / "skins", folder.dir.path("skins"), fs::copy_options::recursive);
        load_plugins(builtin_pages());
        install_power_control(&control);
    }
    void TearDown() override { install_power_control(nullptr); }

    void confirm_shutdown(const std::string& value) {
        write_setting(settings_file, "Settings", "ConfirmShutdown", value);
    }

    recording_control control;
    page_engine_folder folder;
};

TEST_F(PowerPage, ActsOnlyOnTokenOfOurPagesForThatActionAfterThePlayPage) {
    enum answer { confirmation, play };
    const struct {
        const char* confirm;  // Settings/ConfirmShutdown, "" for none
        std::string uri;
        answer expected;
        std::vector<std::string> actions;
    } cases[] = {
        {"", "/shutdown", confirmation, {}},
        {"1", "/shutdown", confirmation, {}},
        {"1", "/shutdown?Confirmed&token=" + token_for("/shutdown?Confirmed"), confirmation, {}},
        {"1", "/shutdown?token=" + token_for("/shutdown"), confirmation, {}},
        {"", "/shutdown?confirmed&token=" + token_for("/shutdown?confirmed"), play, {"poweroff"}},
        {"1", "/shutdown?hibernate&token=" + token_for("/shutdown?hibernate"), play, {"suspend"}},
        {"1", "/shutdown?screenoff&token=" + token_for("/shutdown?screenoff"), play, {"screenoff"}},
        {"0", "/shutdown?token=" + token_for("/shutdown"), play, {"poweroff"}},
        {"0", "/shutdown?anything&token=" + token_for("/shutdown?anything"), play, {"poweroff"}},
        {"0", "/shutdown?token=" + token_for("/shutdown?hibernate") + "&hibernate", play, {"suspend"}},
        {"yes", "/shutdown?token=" + token_for("/shutdown"), confirmation, {}},
        // Forged: an image on another site knows no token; a numbered link
        // holds none; a token works for the action it was issued for only.
        {"1", "/shutdown?hibernate", confirmation, {}},
        {"1", "/shutdown?screenoff&token=", confirmation, {}},
        {"1", "/shutdown?screenoff&token=0123456789abcdef0123456789abcdef", confirmation, {}},
        {"1", "/shutdown?confirmed&token=" + token_for("/shutdown?hibernate"), confirmation, {}},
        {"1", "/shutdown?hibernate&token=" + token_for("/shutdown?screenoff"), confirmation, {}},
        {"0", "/shutdown?token=" + token_for("/shutdown?screenoff"), confirmation, {}},
        {"1", "/shutdown/x?hibernate&token=" + token_for("/shutdown?hibernate"), confirmation, {}},
        {"1", "/shutdown?confirmed", confirmation, {}},
        {"0", "/shutdown", confirmation, {}},
        {"0", "/shutdown?x&token=%3Cscript%3E", confirmation, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri + " with ConfirmShutdown \"" + c.confirm + "\"");
        confirm_shutdown(c.confirm);
        size_t before = control.actions().size();
        page_answer page = request_page(c.uri);
        std::vector<std::string> actions = control.actions();
        EXPECT_EQ(std::vector<std::string>(actions.begin() + before, actions.end()), c.actions);
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body().find(c.expected == play ? play_title : confirmation_title), std::string::npos)
            << page.body();
    }
}

TEST_F(PowerPage, ConfirmationPageLinkActsOnceOnly) {
    page_answer page = request_page("/shutdown");
    std::string confirm = power_link(page.body(), "confirmed");
    ASSERT_FALSE(confirm.empty()) << page.body();
    EXPECT_NE(confirm, power_link(request_page("/shutdown").body(), "confirmed")) << "a new token each page";

    EXPECT_NE(request_page(confirm).body().find(play_title), std::string::npos);
    // The same link again (the box's back key, a replay) asks again.
    EXPECT_NE(request_page(confirm).body().find(confirmation_title), std::string::npos);
    EXPECT_EQ(control.actions(), std::vector<std::string>{"poweroff"});
}

// The extras page is the program's own core; the token it writes is taken
// back by the plug-in's copy of the core.
TEST_F(PowerPage, ExtrasEntriesCarryWorkingTokens) {
    std::string extras = request_page("/extras").body();
    for (const char* title : {"Arrêt du PC", "Mise en veille", "Eteindre le moniteur"})
        EXPECT_NE(extras.find(std::string("</span> ") + title + "</a>"), std::string::npos) << title;
    EXPECT_NE(extras.find("<img src=\"skins/default/images/shutdown.gif\">"), std::string::npos);
    std::string standby = power_link(extras, "hibernate");
    std::string screen = power_link(extras, "screenoff");
    ASSERT_FALSE(standby.empty()) << extras;
    ASSERT_FALSE(screen.empty()) << extras;
    request_page(screen);
    request_page(standby);
    EXPECT_EQ(control.actions(), (std::vector<std::string>{"screenoff", "suspend"}));
}

// On a real connection: the box has the whole play page, and the connection
// is closed, while the action has not even begun, so a standby can never
// hold the box's page.
TEST(PowerConnection, PageIsReceivedWholeBeforeTheActionStarts) {
    running_server server;
    fs::copy(fs::path(QS_STAGE_DIR) / "skins", server.folder.path("skins"), fs::copy_options::recursive);
    fs::create_directories(server.folder.path("plugins/power"));
    fs::copy_file(fs::path(QS_STAGE_DIR) / "plugins/power/qs_power.so", server.folder.path("plugins/power/qs_power.so"));
    {
        raw_client reload(server.port);
        reload.send("GET /reload_plugins HTTP/1.0\r\nHost: 127.0.0.1\r\nReferer: http://127.0.0.1/skin/home.tpl\r\n\r\n");
        std::string answer = reload.read_all();
        ASSERT_NE(answer.find("OK"), std::string::npos) << answer << server.log();
    }
    recording_control control;
    control.close_gate();
    install_power_control(&control);

    raw_client box(server.port);
    box.send("GET /shutdown?hibernate&token=" + token_for("/shutdown?hibernate") +
             " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    std::string page = box.read_all();
    bool closed = box.closed();
    control.open_gate();
    EXPECT_TRUE(closed);
    EXPECT_EQ(page.rfind("HTTP/1.0 200", 0), 0u) << page;
    EXPECT_NE(page.find(play_title), std::string::npos);
    EXPECT_NE(page.find("</html>"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return !control.actions().empty(); }));
    EXPECT_EQ(control.actions(), std::vector<std::string>{"suspend"});
    server.stop();
    install_power_control(nullptr);
}

}  // namespace
}  // namespace qs::test
