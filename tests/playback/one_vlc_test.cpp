// One VLC per program, whichever module asks for it, and none left behind
// however the program is stopped: the real program, its folder-browser
// plug-in, and the stand-in VLC program, counted in the process table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/http_client.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/short_film.h"
#include "support/staged_program.h"
#include "util/url.h"

namespace qs::test {
namespace {

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Starts the program with the skin's background shown on every menu page and
// the stand-in as its VLC ("silent": one that never answers), on the given
// port or on one reserved here.
void start_program(staged_program& program, const std::string& vlc_mode = "", const std::string& settings = "",
                   const std::string& vlc_port = "") {
    program.folder.make_dir("media");
    program.folder.write("Quillstream.xml",
                         "<Quillstream><Appearance><Background>1</Background></Appearance>" + settings +
                             "<VLC><Path>" QS_FAKE_VLC "</Path><HttpPassword>secret</HttpPassword></VLC></Quillstream>");
    std::map<std::string, std::string> environment = {
        {"QS_VLC_HTTP_PORT", vlc_port.empty() ? program.reserve_port() : vlc_port},
    };
    if (!vlc_mode.empty()) environment["QS_FAKE_VLC_MODE"] = vlc_mode;
    ASSERT_TRUE(program.start(environment));
}

// Menu pages viewed at once, half of them drawn by the folder browser's copy
// of the core: each shows the skin's background, so each needs a VLC.
void view_pages_at_once(const staged_program& program, int count) {
    const std::string list = "/list?path=" + url_encode(program.folder.path("media") + "/");
    std::vector<std::thread> views;
    for (int i = 0; i < count; ++i)
        views.emplace_back([&program, &list, i] { program.get(i % 2 ? "/skin/home.tpl" : list); });
    for (auto& view : views) view.join();
}

// Four page views on a fresh server started four VLC processes, and neither
// /quit nor a signal ended them.
TEST(OneVlc, PageViewsAtOnceStartOneVlcAndEveryWayOfStoppingEndsIt) {
    for (int signal_number : {0, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number == 0 ? "/quit" : strsignal(signal_number));
        staged_program program;
        start_program(program);
        view_pages_at_once(program, 8);
        // The pages do not wait for the picture: its VLC comes after them.
        ASSERT_TRUE(eventually([&program] { return !program.child_processes().empty(); }));
        const std::vector<pid_t> children = program.child_processes();
        ASSERT_EQ(children.size(), 1u);

        ASSERT_TRUE(program.stop(signal_number));
        EXPECT_TRUE(WIFEXITED(program.exit_status()) && WEXITSTATUS(program.exit_status()) == 0)
            << "wait status " << program.exit_status();
        EXPECT_FALSE(process_is_running(children[0])) << "VLC outlived the program";
        // Every start is in the program's log, whichever module made it.
        EXPECT_EQ(count_of(temp_folder::read(program.folder.path("Quillstream.log")), ": Démarrage de VLC: "), 1u);
    }
}

// A VLC that never answers kept /quit waiting for its start (20 s).
TEST(OneVlc, VlcThatNeverAnswersDoesNotDelayTheQuit) {
    staged_program program;
    start_program(program, "silent");
    std::thread view([&program] { program.get("/skin/home.tpl"); });
    ASSERT_TRUE(eventually([&program] { return program.child_processes().size() == 1; }));
    const pid_t vlc = program.child_processes()[0];

    EXPECT_TRUE(program.stop());
    view.join();
    EXPECT_FALSE(process_is_running(vlc));
    // Cut short by the quit, not given up by itself (20 s), which says so.
    const std::string log = temp_folder::read(program.folder.path("Quillstream.log"));
    EXPECT_EQ(log.find("VLC ne répond pas sur son interface HTTP."), std::string::npos) << log;
}

// A program killed outright (SIGKILL, the out-of-memory killer) left its VLC
// running for ever, out of anyone's reach: VLC now ends with it.
TEST(OneVlc, KilledProgramTakesItsVlcAlong) {
    if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses root: run as user quillstream (scripts/test.sh does)";
    if (!std::filesystem::exists("/usr/bin/vlc")) GTEST_SKIP() << "no VLC";
    staged_program program;
    const std::string film = copy_short_film(program.folder.path("media/film.avi"));
    program.write_settings("<VLC><Path>/usr/bin/vlc</Path><Visible>0</Visible>"
                           "<Options>--quiet --aout dummy</Options></VLC>");
    ASSERT_TRUE(program.start({{"QS_VLC_HTTP_PORT", program.reserve_port()},
                               {"TMPDIR", program.folder.make_dir("tmp")}}));
    program.get("/play?" + url_encode(film));
    ASSERT_TRUE(eventually([&program] { return program.child_processes("vlc").size() == 1; }));
    const pid_t vlc = program.child_processes("vlc")[0];

    ASSERT_TRUE(program.stop(SIGKILL));
    EXPECT_TRUE(eventually([vlc] { return !process_is_running(vlc); })) << "VLC outlived the program";
    ::kill(vlc, SIGKILL);
}

// Settings/CloseVLCOnQuit "0" asks that VLC stay once the program is gone:
// that VLC is left as before, whatever ended the program.
TEST(OneVlc, VlcAskedToStayOutlivesEvenAKilledProgram) {
    staged_program program;
    const std::string vlc_port = program.reserve_port();
    start_program(program, "outlives", "<Settings><CloseVLCOnQuit>0</CloseVLCOnQuit></Settings>", vlc_port);
    program.get("/skin/home.tpl");
    // The page's picture starts VLC after the page went out.
    ASSERT_TRUE(eventually([&program] { return program.child_processes().size() == 1; }));
    const pid_t vlc = program.child_processes()[0];
    auto vlc_answers = [&] {
        return fetch_url("http://127.0.0.1:" + vlc_port + "/status.html", 30).find("<media>") != std::string::npos;
    };
    ASSERT_TRUE(eventually(vlc_answers)) << "VLC never came up";
    ASSERT_TRUE(program.stop(SIGKILL));
    // A tied VLC is sent its end as the program dies, before the program can
    // be waited for, and runs no more of its own code: one that answers now
    // was not sent it.
    EXPECT_TRUE(vlc_answers()) << "VLC ended with the program";
    ::kill(vlc, SIGKILL);
}

// VLC's messages went to the program's standard error, on the way of the
// first play: a terminal or a journal that took them slowly held the play
// up. They go to their own file, which the log names when VLC ends as it
// starts, whether or not VLC is tied to the program.
TEST(OneVlc, VlcMessagesStayOffTheProgramsOutputAndGoToTheirFile) {
    for (const char* close_on_quit : {"1", "0"}) {
        SCOPED_TRACE(std::string("CloseVLCOnQuit ") + close_on_quit);
        staged_program program;
        start_program(program, "exit",
                      std::string("<Settings><CloseVLCOnQuit>") + close_on_quit + "</CloseVLCOnQuit></Settings>");
        const std::string film = copy_short_film(program.folder.path("media/film.avi"));
        EXPECT_NE(program.get("/play?" + url_encode(film)).body.find("VLC n'a pas pu être démarré"),
                  std::string::npos);
        EXPECT_TRUE(eventually([&] {
            return temp_folder::read(program.folder.path("vlc.log")).find("fake VLC: unknown option\n") !=
                   std::string::npos;
        }));
        ASSERT_TRUE(program.stop());
        EXPECT_EQ(temp_folder::read(program.folder.path("program-output.log")).find("fake VLC"), std::string::npos);
        EXPECT_NE(temp_folder::read(program.folder.path("Quillstream.log")).find(" ; ses messages sont dans vlc.log\r\n"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace qs::test
