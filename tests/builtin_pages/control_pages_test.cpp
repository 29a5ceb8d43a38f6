// /control, /seek, /wait and /tools through the real server, VLC faked.
#include <gtest/gtest.h>

#include "pages/about_page.h"
#include "pages_fixture.h"
#include "util/text.h"

namespace qs::test {
namespace {

using control_pages = pages_fixture;

// One row of the step table: the request word, the VLC Loop setting, the first, current and last
// item numbers VLC reports, and the one command expected at VLC.
struct step_case {
    const char* request;
    const char* loop;
    // A current equal to first or last puts the step at an edge of the playlist; any other value
    // leaves it in the middle.
    int first, current, last;
    const char* expected;  // "" when nothing goes to VLC
};

// Each row sends one step while VLC reports a position. A step off an edge becomes an explicit
// play of the item at the other end, but only with Loop set. For example, next with current 9
// equal to last 9 and Loop 1 sends play&item=3, the first item, while Loop 0 sends nothing. A step
// from the middle (current 5) passes as the plain word.
TEST_F(control_pages, previous_and_next_wrap_around_only_when_looping) {
    const step_case cases[] = {
        {"next", "1", 3, 9, 9, "play&item=3"},      {"next", "0", 3, 9, 9, ""},
        {"previous", "1", 3, 3, 9, "play&item=9"},  {"previous", "0", 3, 3, 9, ""},
        {"next", "0", 3, 5, 9, "next"},             {"previous", "1", 3, 5, 9, "previous"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since the same assertions run once per case.
        SCOPED_TRACE(std::string(c.request) + " loop " + c.loop);
        set("VLC", "Loop", c.loop);
        // Rewrites the fake status and position pages, so each row is judged on its own positions
        // and not on the fixture's default of 3, 5, 9.
        playing("Film", "file:///media/Film.avi", c.first, c.current, c.last);
        // Forgets the requests of earlier rows, because commands() below is compared exactly.
        vlc.clear_requests();
        // The explicit Referer marks the request as coming from the playback page; the fixture
        // adds its home-page Referer only when the headers carry none.
        page_answer answer = get(std::string("/control?") + c.request, "localhost",
                                 "Referer: http://localhost/play.html\r\n");
        EXPECT_EQ(answer.status, 200);
        std::vector<std::string> expected;
        // An empty expected text means VLC must get no command at all, so the vector stays empty
        // rather than holding one empty string.
        if (*c.expected) expected.push_back(c.expected);
        EXPECT_EQ(commands(), expected);
    }
}

// A dvdsimple URI turns previous and next into chapter moves sent as lines over the RC socket, in
// the order requested.
TEST_F(control_pages, dvd_steps_chapters_over_rc_and_sends_no_http_command) {
    playing("DVD", "dvdsimple:///dev/sr0#1", 1, 1, 1);
    get("/control?previous", "localhost", "Referer: http://localhost/play.html\r\n");
    get("/control?next", "localhost", "Referer: http://localhost/play.html\r\n");
    // The RC lines are recorded apart from the HTTP answer, so the test polls until both have
    // arrived before comparing them.
    EXPECT_TRUE(eventually([this] { return rc->lines().size() == 2; }));
    EXPECT_EQ(rc->lines(), (std::vector<std::string>{"chapter_p", "chapter_n"}));
    EXPECT_TRUE(commands().empty());
}

// The player's commands pass as the skins write them; anything else, VLC's
// playlist commands above all, gets 400, the log says so, and VLC gets
// nothing.
TEST_F(control_pages, only_the_players_commands_pass_unchanged_and_control_without_query_is_404) {
    const std::string from_play_page = "Referer: http://localhost/play.html\r\n";
    // Each accepted form must reach VLC exactly as written, percent escapes such as %2B included,
    // and as the only command of its request.
    for (const char* passed : {"pause", "stop", "fullscreen", "play", "play&item=12", "seek&seek_value=%2B5min",
                               "seek&seek_value=-2min", "seek&seek_value=90sec", "volume&val=%2B20",
                               "volume&val=256"}) {
        vlc.clear_requests();
        EXPECT_EQ(get(std::string("/control?") + passed, "localhost", from_play_page).status, 200) << passed;
        EXPECT_EQ(commands(), std::vector<std::string>{passed});
    }
    // Cleared once, not per command, so the check after the loop covers every refused request
    // together.
    vlc.clear_requests();
    // The refused forms are unknown words, a changed letter case, extra or swapped parameters, an
    // mrl, empty or ill-formed values, and a trailing character.
    for (const char* refused : {"add&mrl=file:///etc/hostname", "empty", "shutdown", "Pause", "pause&mrl=x",
                                "play&item=4&control=add", "play&mrl=x", "seek&seek_value=", "seek&seek_value=5%26x",
                                "volume&val=1/2", "volumes&val=1", "pause;"}) {
        page_answer answer = get(std::string("/control?") + refused, "localhost", from_play_page);
        EXPECT_EQ(answer.status, 400) << refused;
        EXPECT_NE(answer.body.find("is not a command of the player"), std::string::npos) << answer.body;
    }
    EXPECT_EQ(commands(), std::vector<std::string>{});
    // The log line is written in French and quotes the refused query in brackets; only the first
    // refused command is looked for.
    EXPECT_NE(server->log().find("Commande [add&mrl=file:///etc/hostname] refusée par /control : ce n'est pas une "
                                 "commande du lecteur"),
              std::string::npos)
        << server->log();
    // Without a query there is nothing to judge, so the answer is 404 rather than the 400 given to
    // a refused command.
    EXPECT_EQ(get("/control").status, 404);
}

// A position is turned into seconds as hour*3600 + minute*60 + second, so 1 h 2 min 3 s gives
// 3723. Offsets pass as minutes, with the plus sign encoded as %2B. A non-numeric hour counts as
// -1, so hour=x&minute=1 gives -3600 + 60 = -3540.
TEST_F(control_pages, seek_forms_send_vlc_the_offset_or_position) {
    const std::pair<const char*, const char*> cases[] = {
        {"/seek?position=1&minute=90", "seek&seek_value=5400sec"},
        {"/seek?position=1&hour=1&minute=2&second=3", "seek&seek_value=3723sec"},
        // An hour that is no number counts as -1.
        {"/seek?position=1&hour=x&minute=1", "seek&seek_value=-3540sec"},
        {"/seek?forward=1&offset_forward=5", "seek&seek_value=%2B5min"},
        {"/seek?backward=1&offset_backward=2", "seek&seek_value=-2min"},
        // The offset stays one value of VLC's command.
        {"/seek?forward=1&offset_forward=5%26control%3Dshutdown", "seek&seek_value=%2B5%26control=shutdownmin"},
    };
    for (const auto& [target, expected] : cases) {
        SCOPED_TRACE(target);
        vlc.clear_requests();
        get(std::string(target) + "&backurl=/about");
        EXPECT_EQ(commands(), std::vector<std::string>{expected});
    }
    vlc.clear_requests();
    get("/seek?backurl=/about");
    EXPECT_TRUE(commands().empty());
}

// A local backurl is rendered in the seek response itself; /about is recognised by its "Status
// Report" text. A full URL, a protocol-relative URL or one starting with a slash and a backslash
// falls back to the playback page.
TEST_F(control_pages, seek_serves_a_local_backurl_in_the_same_response_and_ignores_others) {
    page_answer answer = get("/seek?backward=1&offset_backward=2&backurl=/about");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("Status Report"), std::string::npos);

    for (const char* elsewhere : {"http://example.com/", "//example.com/about", "/\\example.com"}) {
        SCOPED_TRACE(elsewhere);
        // url_encode keeps each backurl a single query value.
        answer = get("/seek?forward=1&offset_forward=1&backurl=" + url_encode(elsewhere), "localhost",
                     "Referer: http://localhost/play.html\r\n");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body.find("Status Report"), std::string::npos);
        EXPECT_NE(answer.body.find("/control?pause"), std::string::npos) << "the playback page";
    }
}

// The query is used as the refresh target and HTML-escaped inside the attribute: & becomes &amp;,
// and quotes and angle brackets become entities. A missing query, a full URL or a
// protocol-relative URL gives 404.
TEST_F(control_pages, wait_refreshes_to_a_local_url_escaped_and_refuses_others) {
    page_answer answer = get("/wait?/list?path=C:&page=2");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("<meta http-equiv=\"refresh\" content=\"0;url=/list?path=C:&amp;page=2\">"),
              std::string::npos)
        << answer.body;
    EXPECT_NE(answer.body.find("Chargement en cours... Veuillez patienter."), std::string::npos);

    answer = get("/wait?/x\"><b>");
    EXPECT_NE(answer.body.find("url=/x&quot;&gt;&lt;b&gt;\">"), std::string::npos) << answer.body;
    // The raw tag must not appear anywhere in the body, not only in the meta line.
    EXPECT_EQ(answer.body.find("<b>"), std::string::npos);

    EXPECT_EQ(get("/wait").status, 404);
    EXPECT_EQ(get("/wait?http://example.com/").status, 404);
    EXPECT_EQ(get("/wait?//example.com/").status, 404);
}

// Commands are matched case-sensitively; a bare /tools or an unknown command gets 404. Every
// request here carries the module header with the tools secret.
TEST_F(control_pages, tools_answers_its_commands_and_404_otherwise) {
    page_answer answer = get_as_module("/tools/get_version");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, get_program_version());
    EXPECT_EQ(get_as_module("/tools/Get_Version").status, 404);
    EXPECT_EQ(get_as_module("/tools").status, 404);
    EXPECT_EQ(get_as_module("/tools/set_page?status").status, 404);

    answer = get_as_module("/tools/build_playlist?a.avi|");
    EXPECT_EQ(answer.status, 200);
    // The body is read back as the name of the playlist file that was written, and the entry must
    // appear in it.
    std::string playlist = temp_folder::read(answer.body);
    EXPECT_NE(playlist.find("a.avi"), std::string::npos) << playlist;

    EXPECT_EQ(get_as_module("/tools/get_skin_dir").body, "skins/default/");
    EXPECT_EQ(get_as_module("/tools/get_best_template_file?tpl=play.html").body, "skins/default/play.html");

    // The query is logged exactly as received, without percent-decoding, after ": " and ending
    // with CRLF.
    get_as_module("/tools/log_info?100%25%20sure");
    EXPECT_NE(server->log().find(": 100%25%20sure\r\n"), std::string::npos);

    vlc.clear_requests();
    // The query passes to VLC as one command.
    get_as_module("/tools/run_vlc_command_http?pause");
    EXPECT_EQ(commands(), std::vector<std::string>{"pause"});
}

// Only files under skins/ or plugins/ are rendered. Files at the top of the folder, a ".." path,
// an absolute path, a link inside the skin pointing outside it, and a missing file all get 404,
// and none of the outside file's text appears in the answer.
TEST_F(control_pages, put_page_renders_only_templates_of_the_skins_and_plugins) {
    page_answer answer = get_as_module("/tools/put_page?skins/default/blank.tpl");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("</html>"), std::string::npos);
    folder().write("plugins/x/page.tpl", "plug-in page");
    // The rendered template ends with an added newline.
    EXPECT_EQ(get_as_module("/tools/put_page?plugins/x/page.tpl").body, "plug-in page\n");

    folder().write("secret.tpl", "secret");
    fs::create_symlink(folder().path("secret.tpl"), folder().path("skins/default/link.tpl"));
    for (const char* outside : {"Quillstream.xml", "secret.tpl", "skins/../secret.tpl", "/etc/passwd",
                                "skins/default/link.tpl", "skins/default/missing.tpl"}) {
        SCOPED_TRACE(outside);
        answer = get_as_module(std::string("/tools/put_page?") + outside);
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.body.find("secret"), std::string::npos);
    }
}

TEST_F(control_pages, play_item_sends_the_item_and_serves_a_local_backurl) {
    // The item goes to VLC as play&item=4, and the local backurl's page is rendered in the same
    // answer; a full URL gives the playback page instead.
    page_answer answer = get("/tools/play_item?item=4&backurl=/about");
    EXPECT_EQ(commands(), std::vector<std::string>{"play&item=4"});
    EXPECT_NE(answer.body.find("Status Report"), std::string::npos);

    answer = get("/tools/play_item?item=4&backurl=http://example.com/");
    EXPECT_NE(answer.body.find("/control?pause"), std::string::npos) << "the playback page";
}

// With OpticalOutput 0 the first toggle switches to the digital (ac3) value and the second back to
// the analog (mp2) one, each toggle starting from what the one before it left.
TEST_F(control_pages, toggle_sound_flips_from_the_setting_and_repair_sound_restores_it) {
    set("Settings", "OpticalOutput", "0");
    page_answer first = get("/tools/toggle_sound");
    page_answer second = get("/tools/toggle_sound");
    EXPECT_NE(first.body.find("value=\"69(en,ac3)\""), std::string::npos);
    EXPECT_NE(first.body.find("Son basculé sur la sortie numérique"), std::string::npos);
    EXPECT_NE(second.body.find("value=\"69(en,mp2)\""), std::string::npos);
    EXPECT_NE(second.body.find("Son basculé sur la sortie analogique"), std::string::npos);

    // The repair runs in two steps: step one sets the digital value and refreshes to ?2, and step
    // two sets the analog value and refreshes to /play.html.
    page_answer step1 = get("/tools/repair_sound");
    EXPECT_NE(step1.body.find("url=/tools/repair_sound?2"), std::string::npos);
    EXPECT_NE(step1.body.find("value=\"69(en,ac3)\""), std::string::npos);
    page_answer step2 = get("/tools/repair_sound?2");
    EXPECT_NE(step2.body.find("url=/play.html"), std::string::npos);
    EXPECT_NE(step2.body.find("value=\"69(en,mp2)\""), std::string::npos);
    EXPECT_NE(step2.body.find("Son basculé sur la sortie analogique"), std::string::npos);
}

// A request's token is never shown: any box may read the page.
TEST_F(control_pages, about_lists_its_own_connection_as_writing) {
    page_answer answer = get("/about?x=<&y&token=0123abcd");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("<p>Version: " + get_program_version() + "</p>"), std::string::npos);
    EXPECT_NE(answer.body.find("Quillstream team"), std::string::npos);
    EXPECT_NE(answer.body.find("  127.0.0.1       WRITE  00:00:0"), std::string::npos) << answer.body;
    EXPECT_NE(answer.body.find("  GET /about?x=&lt;&amp;y&amp;token=... HTTP/1.0\n"), std::string::npos) << answer.body;
}

// The elapsed time is now minus start, in milliseconds. A day prefix appears only from 24 hours
// on: 26 h 3 min 4 s shows as 1d 02:03:04, and 50 h shows as 2d 02:00:00. A negative span shows as
// 00:00:00.
TEST(format_uptime, shows_days_only_past_one_day) {
    const std::pair<int64_t, const char*> cases[] = {
        {59 * ms_per_second, "00:00:59"},
        {(26 * 3600 + 3 * 60 + 4) * ms_per_second, "1d 02:03:04"},
        {50 * 3600 * ms_per_second, "2d 02:00:00"},
        {-5000, "00:00:00"},
    };
    for (const auto& [elapsed, expected] : cases) {
        outmemory out;
        // Both times share one base, so each row sets only the span between them.
        format_uptime(1000000000, 1000000000 + elapsed, out);
        EXPECT_EQ(out.text(), expected);
    }
}

}  // namespace
}  // namespace qs::test
