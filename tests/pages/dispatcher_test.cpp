/*
 * Checks how a request's URI picks its handler: the deepest registered path wins, "/quit" is one
 * exact segment, and a handler that writes nothing or a missing handler gives 404. It also covers
 * the page mode kept from URI and Referer, where return_to_page and show_page lead, and the limits
 * on internal redirects. The fixture registers small handlers before each test. Each handler
 * writes its name and the URI it saw, or dispatches again to a new URI. current_page_mode,
 * handled_by and elsewhere_target are globals shared across tests, so SetUp and the loops reset
 * them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pages/dispatcher.h"
#include "pages/plugin_host.h"
#include "server/http_request.h"
#include "server/server_state.h"
#include "support/page_engine_folder.h"
#include "util/handlers.h"

namespace {

using qs::test::request_page;

// Set by recording_handler, so a test can see which handler ran even when the answer is an error
// page; cleared in SetUp and before each redirect try.
std::string handled_by;

// Each name array has static storage, so each one makes a separate handler; the page body is
// "<name> <uri>", e.g. "skin /skin/images/a.gif".
template <const char* Name>
void recording_handler(qs::http_request& request) {
    handled_by = Name;
    request.begin_html_page();
    request.output->put(std::string(Name) + " " + request.uri);
    request.finish_response();
}

constexpr char root_name[] = "root";
constexpr char skin_name[] = "skin";
constexpr char status_name[] = "status";

// Writes no response at all; HandlerThatReturnsOrNoHandlerAnswers404 shows the dispatcher then
// answers 404.
void returning_handler(qs::http_request&) {}

void back_handler(qs::http_request& request) { qs::return_to_page(request); }

// Points the request back at its own path and dispatches again, so every pass reenters this
// handler; the dispatcher must stop it with a 500 rather than recurse until the stack runs out.
void loop_handler(qs::http_request& request) {
    request.uri = "/loop";
    request.parse_request_uri();
    qs::dispatch_request(request);
}

std::string elsewhere_target;

// Dispatches to whatever elsewhere_target holds, so the test sets that before each request.
void elsewhere_handler(qs::http_request& request) {
    request.uri = elsewhere_target;
    request.parse_request_uri();
    qs::dispatch_request(request);
}

// Handlers registered by hand in an empty program folder.
class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override {
        qs::register_path_handler("/", recording_handler<root_name>);
        qs::register_path_handler("/skin", recording_handler<skin_name>);
        qs::register_path_handler("/status", recording_handler<status_name>);
        qs::register_path_handler("/returns", returning_handler);
        qs::register_path_handler("/back", back_handler);
        qs::register_path_handler("/loop", loop_handler);
        qs::register_path_handler("/elsewhere", elsewhere_handler);
        // The page mode is global and other tests leave it changed, so each test starts from list
        // mode.
        qs::set_page_mode(qs::page_list);
        handled_by.clear();
    }
    qs::test::page_engine_folder folder;  // its end unloads: the registry empties
};

// "/skins" reaches root, not skin: matching is by whole path segments, not by string prefix.
TEST_F(Dispatcher, DeepestRegisteredPathWins) {
    EXPECT_EQ(request_page("/skin/images/a.gif").body(), "skin /skin/images/a.gif");
    EXPECT_EQ(request_page("/favicon.ico").body(), "root /favicon.ico");
    EXPECT_EQ(request_page("/skins").body(), "root /skins");
}

// No handler for "/quit" is registered here, yet it answers "OK" and raises quit_requested; any
// other spelling falls through to root.
TEST_F(Dispatcher, QuitIsOneExactSegment) {
    EXPECT_EQ(request_page("/quit/now").body(), "root /quit/now");
    EXPECT_EQ(request_page("/Quit").body(), "root /Quit");
    EXPECT_FALSE(qs::quit_requested());
    qs::test::page_answer answer = request_page("/quit");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body(), "OK");
    EXPECT_TRUE(qs::quit_requested());
}

TEST_F(Dispatcher, HandlerThatReturnsOrNoHandlerAnswers404) {
    EXPECT_EQ(request_page("/returns").status, 404);
    // Unloading empties the registry, so even a registered path then answers 404.
    qs::unload_plugins();
    EXPECT_EQ(request_page("/skin").status, 404);
}

// /status?x sets status mode; /list with a Referer of the playback page gives play mode again;
// from list mode, /playlist also ends in play mode.
TEST_F(Dispatcher, PageModeFollowsUriAndReferer) {
    request_page("/play.html");
    EXPECT_EQ(qs::current_page_mode, qs::page_play);
    request_page("/list");
    EXPECT_EQ(qs::current_page_mode, qs::page_play);
    request_page("/status?x");
    EXPECT_EQ(qs::current_page_mode, qs::page_status);
    request_page("/list", ":8080/play.html?a");
    EXPECT_EQ(qs::current_page_mode, qs::page_play);
    qs::set_page_mode(qs::page_list);
    request_page("/playlist");
    EXPECT_EQ(qs::current_page_mode, qs::page_play);
}

TEST_F(Dispatcher, ReturnToPageAfterPlayShowsThePlaybackTemplate) {
    folder.dir.write("skins/default/play.html", "PLAY $skin");
    request_page("/play.html");
    EXPECT_EQ(request_page("/back").body(), "PLAY /skins/default/\n");
    EXPECT_EQ(qs::current_page_mode, qs::page_play);
}

// After the status page, /back waits at least half a second, then serves "/status" with its query
// dropped.
TEST_F(Dispatcher, ReturnToPageAfterStatusWaitsThenRedirects) {
    request_page("/status?x");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(request_page("/back?y").body(), "status /status");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// show_page may throw ehttp here; only the URI it set and the mode it left are checked.
TEST_F(Dispatcher, ShowListFromThePlaybackPageEndsInPlayMode) {
    // /list has no handler here: the redirect itself is what counts.
    qs::outmemory out;
    qs::http_request request(nullptr, &out, qs::ipaddress{});
    request.host = "box";
    request.referer = "/play.html";
    try {
        qs::show_page(request, qs::page_list);
    } catch (const qs::ehttp&) {
    }
    EXPECT_EQ(request.uri, "/list");
    EXPECT_EQ(qs::current_page_mode, qs::page_play);
}

TEST_F(Dispatcher, RedirectLoopAnswersAnErrorInsteadOfOverflowing) {
    qs::test::page_answer answer = request_page("/loop");
    EXPECT_EQ(answer.status, 500);
    EXPECT_NE(answer.body().find("Too many internal redirects"), std::string::npos);
}

TEST_F(Dispatcher, RedirectToAnotherServerIsRefused) {
    // Each target names another host, breaks the request with CR LF, or is empty; all must answer
    // 400 before the skin handler runs.
    for (const char* target : {"http://example.com/skin/x", "//example.com/skin/x", "/\\example.com/skin/x",
                               "/skin/x\r\nHost: example.com", ""}) {
        SCOPED_TRACE(target);
        handled_by.clear();
        elsewhere_target = target;
        EXPECT_EQ(request_page("/elsewhere").status, 400);
        EXPECT_NE(handled_by, "skin");
    }
}

}  // namespace
