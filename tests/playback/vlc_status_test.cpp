/*
 * Tests VLC's HTTP interface through vlc_fixture, whose fake server vlc answers each target with a
 * set response or a sequence of them and records the requests that targets() reads back.
 * read_vlc_status parses the status page, and fetch_vlc_position and fetch_vlc_playlist return
 * pages as received. play_mrl either sends commands to a VLC that answers with our password, or
 * ends a VLC and starts one with the MRL on its command line. A started program's arguments are
 * read back from args.txt with wait_for_file, one word per line.
 */
#include <algorithm>
#include <fstream>

#include "platform/child_process.h"
#include "playback/playlist.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_play.h"
#include "playback/vlc_status.h"
#include "util/url.h"
#include "vlc_fixture.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;
using vlc_status = vlc_fixture;

// page is served for /status.html; result is what read_vlc_status must return; the five strings
// are what its out parameters must hold afterwards.
struct status_case {
    const char* name;
    fake_response page;
    bool result;
    const char* media;
    const char* uri;
    const char* state;
    const char* length;
    const char* time;
};

// In the escaped case, each value is cut at its closing marker before entities are decoded. That
// way "&lt;uri&gt;" inside media never opens the uri value, "&#13;&#10;" becomes CR LF, and
// "&amp;lt;" is decoded once only, to a literal "&lt;".
TEST_F(vlc_status, ReadsEachValueBetweenItsMarkers) {
    const status_case cases[] = {
        {"full page",
         fake_response(200, "<status>\n<media>Film</media>\n<uri>/films/Film.avi</uri>\n"
                            "<Lecture en cours>Lecture</Lecture en cours>\n<length>5400</length>\n"
                            "<time>61</time>\n</status>\n"),
         true, "Film", "/films/Film.avi", "Lecture", "5400", "61"},
        {"escaped values read back exactly",
         fake_response(200, "<status>\n<media>a&lt;uri&gt;x&lt;length&gt;9999&lt;time&gt;&#13;&#10;&amp;lt;</media>\n"
                            "<uri>/films/a&lt;uri&gt;.mp3 &amp; 100%</uri>\n"
                            "<Lecture en cours>Lecture</Lecture en cours>\n<length>215</length>\n"
                            "<time>12</time>\n</status>\n"),
         true, "a<uri>x<length>9999<time>\r\n&lt;", "/films/a<uri>.mp3 & 100%", "Lecture", "215", "12"},
        {"only media", fake_response(200, "<media>film</media>"), true, "film", "", "", "", ""},
        {"markers are exact", fake_response(200, "<Media>film</Media>"), true, "", "", "", "", ""},
        {"empty page", fake_response(200, ""), false, "old", "old", "old", "old", "old"},
        {"password refused", fake_response(401, "<media>x</media>"), false, "old", "old", "old", "old", "old"},
        {"no answer", fake_response::dropped(), false, "old", "old", "old", "old", "old"},
    };
    // Every case starts from "old". On an empty page, a 401 or a dropped answer, false is returned
    // and all five values stay as they were. On a page that is read, a marker that is missing, or
    // differs in case, leaves its value empty.
    for (const auto& c : cases) {
        vlc.on("/status.html", c.page);
        std::string media = "old", uri = "old", state = "old", length = "old", time = "old";
        EXPECT_EQ(read_vlc_status(media, uri, state, length, time), c.result) << c.name;
        EXPECT_EQ(media, c.media) << c.name;
        EXPECT_EQ(uri, c.uri) << c.name;
        EXPECT_EQ(state, c.state) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
        EXPECT_EQ(time, c.time) << c.name;
    }
}

TEST_F(vlc_status, PagesAreFetchedWithOurPassword) {
    vlc.on("/position.html", fake_response(200, "<first>3</first>"));
    vlc.on("/playlist.html", fake_response(200, "<id>3</id>\n"));
    EXPECT_EQ(fetch_vlc_position(), "<first>3</first>");
    EXPECT_EQ(fetch_vlc_playlist(), "<id>3</id>\n");
    // Every request must carry the same Basic Authorization header, the one made from the
    // fixture's password.
    for (const auto& r : vlc.requests()) EXPECT_EQ(r.header("Authorization"), "Basic OnNlY3JldA==");
}

TEST_F(vlc_status, PlayEmptiesAddsThenPlaysTheFirstItem) {
    start_stand_in_vlc();
    vlc.on("/position.html", fake_response(200, "<first>17</first><current></current><last>18</last>"));
    // The backslashes are doubled before percent-encoding, so each "\" reaches VLC as %5C%5C. The
    // play item is 17, taken from <first>, while the empty <current> and the <last> of 18 go
    // unused.
    play_mrl("C:\\Temp\\quillstream.m3u");
    EXPECT_EQ(targets(), (std::vector<std::string>{
                             "/control.html?control=empty",
                             "/control.html?control=add&mrl=C%3A%5C%5CTemp%5C%5Cquillstream.m3u",
                             "/position.html",
                             "/control.html?control=play&item=17",
                         }));
}

// Even when the position page cannot be read, play is still sent, with an empty item, after empty,
// add and the failed position request.
TEST_F(vlc_status, UnreadablePositionPlaysWithoutItem) {
    start_stand_in_vlc();
    vlc.on("/position.html", fake_response::dropped());
    play_mrl("/tmp/a b.m3u");
    auto seen = targets();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1], "/control.html?control=add&mrl=%2Ftmp%2Fa%20b.m3u");
    EXPECT_EQ(seen[3], "/control.html?control=play&item=");
}

// The old VLC refuses our password on empty, so play_mrl shuts it down. The status probes then
// refuse once before the new process answers, which is the start the test waits for.
TEST_F(vlc_status, VlcThatRefusesUsIsRestartedWithTheMrlOnItsCommandLine) {
    int64_t old = start_stand_in_vlc();
    // The running VLC has another password; once it is gone, nothing answers
    // with ours until the new one does.
    vlc.on_sequence("/control.html?control=empty", {fake_response(401), fake_response(200)});
    vlc.on_sequence("/status.html", {fake_response(401), fake_response(200, "<status></status>")});
    ASSERT_FALSE(wait_for_file("args.txt").empty());  // the old one's
    // This removes the old process's args.txt, so the wait_for_file below reads only what the new
    // process wrote.
    std::filesystem::remove(folder.path("args.txt"));

    EXPECT_TRUE(play_mrl("/tmp/quillstream.m3u"));

    EXPECT_NE(::kill(pid_t(old), 0), 0);  // the old process was ended
    EXPECT_GT(vlc_process_id(), 0);
    EXPECT_NE(vlc_process_id(), old);
    auto seen = targets();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "/control.html?control=empty");
    EXPECT_EQ(seen[1], "/control.html?control=shutdown");
    // The new VLC plays it from its command line: nothing more is sent.
    for (size_t i = 2; i < seen.size(); ++i) EXPECT_EQ(seen[i], "/status.html");
    const std::string args = wait_for_file("args.txt");
    // The "--" ends VLC's options, so the file URI after it is read as an item even if it looked
    // like an option.
    EXPECT_TRUE(args.ends_with("\n--\nfile:///tmp/quillstream.m3u\n")) << args;
}

// The first play waited for a VLC it had just started, then sent it add,
// asked for its position and sent play: three exchanges with VLC before
// anything played. A VLC started for a play gets it on its command line;
// the next play, to the VLC now running, still empties, adds and plays.
TEST_F(vlc_status, FirstPlayIsOnTheNewVlcsCommandLineTheNextIsSent) {
    set("VLC", "Path", fake_vlc_program());
    // The first 401 means no VLC answers with our password, so one is started; the 200 that
    // follows shows the new one is ready.
    vlc.on_sequence("/status.html", {fake_response(401), fake_response(200, "<status></status>")});
    vlc.on("/position.html", fake_response(200, "<first>1</first>"));
    playlist_block first{"0,-x :y", {}, "/m/-x :y.mp3"};
    // demux=dump is added so its absence from the arguments shows that an option outside the known
    // set is dropped.
    first.add_options({{"sout", "#transcode:std"}, {"sout-transcode-acodec", "mpga"}, {"demux", "dump"}});
    write_playlist({first, {"0,b", {}, "/m/b.mp3"}});
    EXPECT_TRUE(play_mrl(get_playlist_path()));
    EXPECT_GT(vlc_process_id(), 0);
    for (const auto& t : targets()) EXPECT_EQ(t, "/status.html");
    const std::string args = wait_for_file("args.txt");
    // Each item is its URI, then ":meta-title=" with its name, then the sout chain made from the
    // sout and acodec lines. The second item carries only its title.
    EXPECT_TRUE(args.ends_with("\n--playlist-autostart\n--no-random\n--\n"
                                "file:///m/-x%20%3Ay.mp3\n:meta-title=-x :y\n:sout=#transcode{acodec=mpga}:std\n"
                                "file:///m/b.mp3\n:meta-title=b\n"))
        << args;

    // Clearing the requests lets targets() show only the second play. That play sends the
    // playlist's own path as the MRL, with no status probe first, and plays item 1 from <first>.
    vlc.clear_requests();
    EXPECT_TRUE(play_mrl(get_playlist_path()));
    EXPECT_EQ(targets(), (std::vector<std::string>{
                             "/control.html?control=empty",
                             "/control.html?control=add&mrl=" + url_encode_component(get_playlist_path()),
                             "/position.html",
                             "/control.html?control=play&item=1",
                         }));
}

// What cannot be given as a URI (a relative path would be read as an option
// when it begins with '-') is sent through the commands as ever.
TEST_F(vlc_status, AnMrlThatIsNoUriIsSentToTheNewVlc) {
    set("VLC", "Path", fake_vlc_program());
    vlc.on_sequence("/status.html", {fake_response(401), fake_response(200, "<status></status>")});
    vlc.on("/position.html", fake_response(200, "<first>1</first>"));
    // "-x.m3u" has no URI, so the new VLC's arguments hold no "--" and no items. The play goes
    // through add, position and play, with no empty sent before them.
    EXPECT_TRUE(play_mrl("-x.m3u"));
    EXPECT_EQ(wait_for_file("args.txt").find("\n--\n"), std::string::npos);
    auto seen = targets();
    // This skips however many /status.html probes came before the new VLC answered, and keeps the
    // commands that follow.
    std::vector<std::string> after_probes(std::find_if(seen.begin(), seen.end(),
                                                       [](const std::string& t) { return t != "/status.html"; }),
                                          seen.end());
    EXPECT_EQ(after_probes, (std::vector<std::string>{"/control.html?control=add&mrl=-x.m3u", "/position.html",
                                                      "/control.html?control=play&item=1"}));
}

TEST_F(vlc_status, WithoutAVlcOfItsOwnItUsesOneThatAnswersWithOurPassword) {
    set("VLC", "Path", fake_vlc_program());
    // Status answers 200 from the first probe, so the VLC already answering is used and none is
    // started. Five requests follow: status, empty, add, position and play.
    vlc.on("/status.html", fake_response(200, "<status></status>"));
    vlc.on("/position.html", fake_response(200, "<first>1</first>"));
    EXPECT_TRUE(play_mrl("/m/film.avi"));
    EXPECT_EQ(vlc_process_id(), 0);  // nothing started
    auto seen = targets();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "/status.html");
    EXPECT_EQ(seen[1], "/control.html?control=empty");
    EXPECT_EQ(seen[4], "/control.html?control=play&item=1");
}

TEST_F(vlc_status, VlcThatCannotStartPlaysNothingAndSaysSo) {
    set("VLC", "Path", fake_vlc_program(false));  // ends at once
    // The program ends at once and every probe is refused, so the start fails and play_mrl returns
    // false. The stop scheduled just before must be cancelled on that return as well.
    vlc.on("/status.html", fake_response(401));
    schedule_background_stop(false);
    EXPECT_FALSE(play_mrl("/m/film.avi"));
    EXPECT_FALSE(background_stop_pending());  // cancelled on the early return too
    EXPECT_FALSE(wait_for_file("args.txt").empty());
    EXPECT_EQ(vlc_process_id(), 0);
    // The new process ended without answering: no command was sent to it.
    for (const auto& t : targets()) EXPECT_EQ(t.find("/control.html"), std::string::npos) << t;
}

TEST_F(vlc_status, NoReuseEndsVlcAndStartsAnother) {
    int64_t old = start_stand_in_vlc();
    set("Settings", "ReuseVLC", "0");
    // With ReuseVLC at 0, the first request is shutdown, sent without a status probe or empty. The
    // refusal that follows shows the old VLC gone, and the 200 shows the new one ready.
    vlc.on_sequence("/status.html", {fake_response(401), fake_response(200, "<status></status>")});
    vlc.on("/position.html", fake_response(200, "<first>2</first>"));
    EXPECT_TRUE(play_mrl("/m/film.avi"));
    EXPECT_NE(::kill(pid_t(old), 0), 0);
    EXPECT_GT(vlc_process_id(), 0);
    EXPECT_NE(vlc_process_id(), old);
    auto seen = targets();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], "/control.html?control=shutdown");
    // The new VLC plays the film from its command line.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], "/status.html");
}

}  // namespace
}  // namespace qs::test
