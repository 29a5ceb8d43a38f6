// /play and /slideshow through the real server, VLC faked; and the one
// slideshow of the process across two modules.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "pages/play_page.h"
#include "pages_fixture.h"
#include "playback/slideshow.h"
#include "playback/slideshow_registry.h"
#include "support/loaded_library.h"
#include "support/manual_clock.h"

namespace qs::test {
namespace {

// The fake VLC answers every request through one handler that also keeps the text of each playlist
// file named by an add command. Tests can therefore check which media were queued, and in what
// order, after the temporary files are gone.
class play_page : public pages_fixture {
protected:
    void SetUp() override {
        pages_fixture::SetUp();
        // Each "add" keeps the text of the playlist file it names.
        vlc.clear_scripts();
        vlc.set_handler([this](const recorded_request& r) {
            std::string query = r.query();
            if (r.path() == "/status.html") return fake_response(200, "<root><media>Film</media></root>");
            // Reports current equal to last, both 5.
            if (r.path() == "/position.html") return fake_response(200, "<first>3</first><current>5</current><last>5</last>");
            if (query.rfind("control=add&mrl=", 0) == 0) {
                // Skips the 16 characters of "control=add&mrl="; what is left is the
                // percent-encoded path of the playlist file.
                std::string mrl = query.substr(16);
                percent_decode(mrl);
                // The handler fills added while the test reads it through added_playlists, so both
                // sides take the same lock.
                std::lock_guard guard(lock);
                // The file is read at once, so the text kept is what the playlist held when it was
                // added.
                added.push_back(temp_folder::read(mrl));
            }
            return fake_response(200, "");
        });
    }
    void TearDown() override {
        stop_any_slideshow();
        pages_fixture::TearDown();
    }

    // Writes size bytes of 'x' under media/ and returns the full path; the size lets the cover
    // tests make one picture larger than another.
    std::string media(const std::string& name, size_t size = 10) {
        return folder().write("media/" + name, std::string(size, 'x'));
    }
    std::vector<std::string> added_playlists() {
        std::lock_guard guard(lock);
        return added;
    }
    size_t count(const std::string& command) {
        auto all = commands();
        return size_t(std::count(all.begin(), all.end(), command));
    }
    // The media lines of a playlist text, in order.
    static std::vector<std::string> items(const std::string& playlist) {
        std::vector<std::string> out;
        size_t start = 0;
        while (start < playlist.size()) {
            size_t end = playlist.find('\n', start);
            if (end == std::string::npos) end = playlist.size();
            std::string line = playlist.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A picture is played through "fake:" and named by an option.
            bool picture = line.rfind("#EXTVLCOPT:fake-file=", 0) == 0;
            if (picture || (!line.empty() && line[0] != '#' && line != "fake:"))
                out.push_back(line.substr(line.rfind('/') + 1));
            start = end + 1;
        }
        return out;
    }

    std::mutex lock;
    std::vector<std::string> added;
};

// Clicking a track queues two playlists. The first holds the cover chosen by the mask COVER:
// cover.jpg is picked over the larger back.jpg. The second holds the album's audio files from the
// clicked track onward, wrapping to the earlier ones. The last three commands empty VLC's
// playlist, add the file and play item 3.
TEST_F(play_page, audio_file_shows_the_cover_then_plays_its_album_from_the_clicked_track) {
    for (const char* name : {"01 intro.mp3", "02 song.mp3", "03 outro.mp3", "clip.avi", "notes.txt"}) media(name);
    media("cover.jpg", 100);
    media("back.jpg", 500);  // larger, but its name matches no mask
    set("AudioMode", "CoverMask", "COVER");

    page_answer answer = get("/play?" + url_encode(folder().path("media/02 song.mp3")));
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("/control?pause"), std::string::npos) << "the playback page";

    auto playlists = added_playlists();
    ASSERT_EQ(playlists.size(), 2u);
    EXPECT_EQ(items(playlists[0]), std::vector<std::string>{"cover.jpg"});
    EXPECT_EQ(items(playlists[1]), (std::vector<std::string>{"02 song.mp3", "03 outro.mp3", "01 intro.mp3"}));
    auto sent = commands();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[sent.size() - 3], "empty");
    EXPECT_EQ(sent[sent.size() - 2].rfind("add&mrl=", 0), 0u);
    EXPECT_EQ(sent.back(), "play&item=3");
}

// Each row sets one Playlists option and plays one file. AutoAudioMode 1 keeps only the folder's
// audio files, while 0 keeps all its media. AutoVideoMode 1 keeps the episodes of the clicked
// file's series. Each list starts at the target and wraps around to the files before it.
TEST_F(play_page, collects_entries_by_the_playlists_settings) {
    for (const char* name : {"a.mp3", "b.mp3", "c.jpg", "d.mp3", "e.avi", "show s01e01.avi", "show s01e02.avi",
                             "show s01e03.avi", "other.avi", ".hidden.mp3"})
        media(name);
    set("AudioMode", "ShowAlbumCover", "0");
    struct play_case {
        const char* setting;
        const char* value;
        const char* target;
        std::vector<std::string> expected;
    };
    const play_case cases[] = {
        {"AutoAudioMode", "1", "b.mp3", {"b.mp3", "d.mp3", "a.mp3"}},
        {"AutoAudioMode", "0", "b.mp3",
         {"b.mp3", "c.jpg", "d.mp3", "e.avi", "other.avi", "show s01e01.avi", "show s01e02.avi", "show s01e03.avi",
          "a.mp3"}},
        {"AutoVideoMode", "1", "show s01e02.avi", {"show s01e02.avi", "show s01e03.avi", "show s01e01.avi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        set("Playlists", c.setting, c.value);
        {
            // Cleared under the lock so each row sees only its own playlist.
            std::lock_guard guard(lock);
            added.clear();
        }
        get("/play?" + url_encode(folder().path("media/") + c.target));
        auto playlists = added_playlists();
        ASSERT_EQ(playlists.size(), 1u);
        EXPECT_EQ(items(playlists[0]), c.expected);
    }
    // A hidden file is not in its folder's listing: there is nothing to play,
    // and the page says so.
    {
        std::lock_guard guard(lock);
        added.clear();
    }
    EXPECT_NE(get("/play?" + url_encode(folder().path("media/.hidden.mp3"))).body.find("c'est un fichier caché"),
              std::string::npos);
    EXPECT_TRUE(added_playlists().empty());
    // A folder: its media files; a slideshow of it: its pictures only.
    get("/play?" + url_encode(folder().path("media") + "/"));
    set("Images", "SlideshowDelay", "0");
    get("/slideshow?" + url_encode(folder().path("media")));
    auto playlists = added_playlists();
    ASSERT_EQ(playlists.size(), 2u);
    EXPECT_EQ(items(playlists[0]).size(), 9u);
    EXPECT_EQ(items(playlists[1]), std::vector<std::string>{"c.jpg"});
}

// /play with no path, an empty path or a missing file gets 404. A POST gets 405 with an Allow
// header naming GET and HEAD. VLC gets nothing in any of these cases.
TEST_F(play_page, missing_targets_answer_404_and_other_methods_405) {
    EXPECT_EQ(get("/play").status, 404);
    EXPECT_EQ(get("/play?").status, 404);
    EXPECT_EQ(get("/play?" + url_encode(folder().path("nothing.avi"))).status, 404);
    raw_client client(server->port);
    client.send("POST /play?" + url_encode(media("x.avi")) + " HTTP/1.0\r\nHost: localhost\r\n\r\n");
    std::string text = client.read_all();
    // The status code sits at characters 9 to 11 of the answer, after "HTTP/1.x ".
    EXPECT_EQ(text.substr(9, 3), "405") << text;
    EXPECT_NE(text.find("Allow: GET, HEAD"), std::string::npos);
    EXPECT_TRUE(commands().empty());
}

// An .m3u file is not rebuilt; its own path goes to VLC as the mrl, encoded as one component.
TEST_F(play_page, user_playlist_goes_to_vlc_unchanged) {
    std::string list = folder().write("media/mine.m3u", "#EXTM3U\n/x.avi\n");
    get("/play?" + url_encode(list));
    auto sent = commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "add&mrl=" + url_encode_component(list)), sent.end());
}

TEST_F(play_page, slideshow_starts_the_timer_and_play_stops_it) {
    // The slideshow timer reads this manual clock, so readers_ended shows whether the timer thread
    // has finished.
    manual_clock clock;
    media("a.jpg");
    media("b.jpg");
    std::string film = media("film.avi");
    set("Images", "SlideshowDelay", "x");  // not a number: interval -1, "next" at every step
    get("/slideshow?" + url_encode(folder().path("media")));
    EXPECT_TRUE(eventually([this] { return count("next") >= 2; }));

    get("/play?" + url_encode(film));
    EXPECT_FALSE(slideshow_running());
    EXPECT_TRUE(clock.readers_ended()) << "the timer still runs after the play";
}

// A stand-in for the folder browser: a library with its own copy of the core.
class other_module {
public:
    other_module() {
        if (!library_.loaded()) throw std::runtime_error(library_.error());
        start = library_.function<void(long long)>("start_module_slideshow");
        stop = library_.function<void()>("stop_module_slideshows");
        running = library_.function<int()>("module_slideshow_running");
        held = library_.function<int()>("module_slideshow_held");
        vlc_command = library_.function<int(const char*)>("module_vlc_command");
        set_clock = library_.function<void(slideshow_clock)>("set_module_slideshow_clock");
    }
    void unload() { library_.close(); }
    void (*start)(long long) = nullptr;
    void (*stop)() = nullptr;
    int (*running)() = nullptr;
    int (*held)() = nullptr;
    int (*vlc_command)(const char*) = nullptr;
    void (*set_clock)(slideshow_clock) = nullptr;

private:
    // Declared as a member, so the library is loaded before the constructor body looks up the
    // functions.
    loaded_library library_{QS_BUILTIN_TEST_PLUGINS "/builtin_slideshow_module.so"};
};

TEST_F(play_page, a_play_in_one_module_stops_the_slideshow_of_another) {
    // The program and the module share one slideshow through this exported slot. A play in the
    // program stops the module's slideshow, the module's stop ends the program's, plays through
    // /tools and VLC's close also stop it, and a module unloaded mid-run must leave nothing
    // behind.
    ASSERT_NE(dlsym(RTLD_DEFAULT, "qs_process_slideshow_slot"), nullptr) << "the executable exports the slot";
    std::string film = media("film.avi");
    other_module browser;
    manual_clock clock;
    // The module's timer reads the test's manual clock, so readers_ended can tell whether that
    // timer ended.
    browser.set_clock(&manual_clock::read);

    browser.start(-1);
    EXPECT_TRUE(eventually([this] { return count("next") >= 1; }));
    get("/play?" + url_encode(film));
    EXPECT_EQ(browser.running(), 0);
    EXPECT_TRUE(clock.readers_ended()) << "the other module's timer still runs after the play";

    set("Images", "SlideshowDelay", "x");
    get("/slideshow?" + url_encode(film));
    EXPECT_TRUE(slideshow_running());
    browser.stop();
    EXPECT_FALSE(slideshow_running());

    // Plays through /tools (a DVD, a bookmark) and VLC's close stop it too.
    for (const std::string target : {"/tools/run_playlist?/x.m3u", "/tools/play_media_file?file=/x.avi",
                                     "/tools/run_vlc_command_http?close", "/control?close"}) {
        SCOPED_TRACE(target);
        browser.start(-1);
        get(target, "localhost", own_module_header());
        EXPECT_EQ(browser.running(), 0);
    }

    // A module unloaded while its slideshow runs leaves nothing behind.
    browser.start(-1);
    // Unloaded while running; after stop_any_slideshow, the play that follows must not reach the
    // module's unloaded code.
    browser.unload();
    stop_any_slideshow();
    get("/play?" + url_encode(film));
}

TEST_F(play_page, vlc_closed_from_another_module_stops_this_modules_slideshow) {
    other_module browser;
    // Both close and shutdown, sent through the module's own VLC command, stop the program's
    // slideshow.
    for (const char* command : {"close", "shutdown"}) {
        SCOPED_TRACE(command);
        start_process_slideshow(-1);
        ASSERT_TRUE(slideshow_running());
        browser.vlc_command(command);
        EXPECT_FALSE(slideshow_running());
    }
}

// "5 Arrêter" and "2 Pause / reprise" reach the slideshow of whichever
// module runs it, and a module's own commands reach the program's.
TEST_F(play_page, stop_ends_and_pause_holds_the_slideshow_of_any_module) {
    // Stop ends the module's slideshow and its timer. Pause holds it, and a second pause releases
    // it, as VLC's pause toggles. play_item, next and previous also release it. A pause that VLC
    // refuses with 401 changes nothing. The module's pause and stop reach the program's slideshow.
    other_module browser;
    manual_clock clock;
    browser.set_clock(&manual_clock::read);
    browser.start(-1);
    EXPECT_TRUE(eventually([this] { return count("next") >= 1; }));
    get("/control?stop");
    EXPECT_EQ(browser.running(), 0);
    EXPECT_TRUE(clock.readers_ended()) << "the timer still runs after stop";
    EXPECT_EQ(commands().back(), "stop");

    browser.start(3600);
    get("/control?pause");
    EXPECT_EQ(browser.held(), 1);
    get("/control?pause");  // VLC's pause toggles: the second one plays on
    EXPECT_EQ(browser.held(), 0);
    // Whatever makes VLC play on lets the slideshow go.
    for (const std::string resume : {"/tools/play_item?item=4", "/control?next", "/control?previous"}) {
        SCOPED_TRACE(resume);
        get("/control?pause");
        EXPECT_EQ(browser.held(), 1);
        get(resume);
        EXPECT_EQ(browser.held(), 0);
    }
    // A pause VLC refused leaves the slideshow as it was.
    vlc.on("/control.html?control=pause", fake_response(401));
    get("/control?pause");
    EXPECT_EQ(browser.held(), 0);
    EXPECT_EQ(browser.running(), 1);

    start_process_slideshow(3600);
    // Only one slideshow runs in the process: starting the program's ends the module's.
    EXPECT_EQ(browser.running(), 0);
    vlc.on("/control.html?control=pause", fake_response(200, ""));
    browser.vlc_command("pause");
    EXPECT_TRUE(slideshow_held());
    browser.vlc_command("stop");
    EXPECT_FALSE(slideshow_running());
}

// Two names are one series when they share a prefix and first differ at a digit that is not their
// last character. ep01 and ep02 differ at a digit before ".avi"; ep1b adds a letter; a1 and a2
// differ only at the last character; 1.avi and 2.avi share no prefix.
TEST(series_rule, episodes_differ_at_a_digit_before_the_end) {
    EXPECT_TRUE(is_same_series("/m/ep01.avi", "/m/ep02.avi"));
    EXPECT_FALSE(is_same_series("/m/ep1.avi", "/m/ep1b.avi"));
    EXPECT_FALSE(is_same_series("/m/a1", "/m/a2"));  // differs at the last character
    EXPECT_FALSE(is_same_series("1.avi", "2.avi"));  // nothing in common
}

}  // namespace
}  // namespace qs::test
