// A new user's road through the default skin: the staged program with its
// default settings, a real VLC, and headless Chromium at the box's 720x576
// pressing number keys only, from the home page to a slideshow it stops, a
// playing film (an .mp4, then an .mkv), the lyrics of a playing song, a TV
// listings site it cannot reach, a folder it may not read and a DVD in
// another language, then, with the optical output on, the DVD's AC-3
// language and an AC-3 song, and back. Every page is photographed; the walk fails when a page scrolls, a
// request answers an error, a picture does not load or a page offers no way
// home. ffprobe must read MPEG-2 video of the film's shape from the HTTP
// stream a box would open, hear the DVD's language picked, and find the AC-3
// sound passed to the box unchanged; none of VLC's messages may reach the
// program's output.
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "base/textmap.h"
#include "net/own_host.h"
#include "platform/host_name.h"
#include "playback/vlc_commands.h"
#include "support/chromium_session.h"
#include "support/dvd_maker.h"
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/headless_chromium.h"
#include "support/media_measures.h"
#include "support/run_tool.h"
#include "support/staged_program.h"
#include "util/settings.h"
#include "util/url.h"

namespace qs::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Names a person might really have, with the bytes that break pages.
const std::string long_film = "Un film au titre vraiment très long, pour voir si l'écran du téléviseur le "
                              "montre sans défiler <1> & 100% \"version longue\".mp4";
const std::string short_film = "film.mkv";

// Long enough to be still playing when the walk looks at the status page.
bool make_film(const std::string& path, const std::string& size, const std::vector<std::string>& codecs) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                     "testsrc2=size=" + size + ":rate=10:duration=20", "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=48000:duration=20", "-ac", "2"};
    args.insert(args.end(), codecs.begin(), codecs.end());
    args.insert(args.end(), {"-y", path});
    return run_quietly(args) && ::chmod(path.c_str(), 0644) == 0;
}

// The fields of the first stream of that kind ("v" or "a") at that address,
// joined by ',' ("" when nothing could be read): for a picture,
// "<codec>,<width>,<height>,<display aspect>".
std::string probe_stream(const std::string& url, const std::string& kind = "v",
                         const std::string& entries = "codec_name,width,height,display_aspect_ratio") {
    // A live stream: read only what finding its streams takes.
    std::string text = run_for_output({"timeout", "10", "ffprobe", "-v", "error", "-probesize", "100000",
                                       "-analyzeduration", "300000", "-select_streams", kind + ":0", "-show_entries",
                                       "stream=" + entries, "-of", "csv=p=0", url});
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && text.back() == ',') text.pop_back();
    return text;
}

class fresh_install : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses root: run as user quillstream (scripts/test.sh does)";
        for (const char* needed : {"/usr/bin/vlc", chromium_path, "/usr/bin/ffprobe"})
            if (!fs::exists(needed)) GTEST_FAIL() << needed << " is needed (scripts/install-deps.sh)";
        // The program folder as the run script leaves it: the default settings.
        fs::copy_file(QS_DEFAULT_SETTINGS, program.folder.path("Quillstream.xml"));
        home = program.folder.make_dir("home");
        films = program.folder.make_dir("home/Films");
        program.folder.make_dir("home/Musique");
        ASSERT_TRUE(run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=48000:duration=30", "-ac", "6", "-c:a", "ac3", "-y",
                                 program.folder.path("home/Musique/concert.mka")}) &&
                    ::chmod(program.folder.path("home/Musique/concert.mka").c_str(), 0644) == 0);
        // Enough for two pages, the longest names and a slideshow link.
        for (int i = 1; i <= 10; ++i)
            program.folder.make_dir("home/Vacances d'été à la montagne avec toute la famille <" + std::to_string(i) +
                                    "> & 100%");
        for (const char* picture : {"home/photo 1.png", "home/photo 2.png"})
            ASSERT_TRUE(run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                     "testsrc2=size=320x240:duration=1", "-frames:v", "1", "-y",
                                     program.folder.path(picture)}));
        ASSERT_TRUE(make_film(films + "/" + long_film, "1024x576",
                              {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}));
        ASSERT_TRUE(make_film(films + "/" + short_film, "320x240", {"-c:v", "mpeg4", "-c:a", "libmp3lame"}));
        // A song with its tags, the artist's holding what breaks a link.
        const std::string song = program.folder.path("home/Musique/Amsterdam.mp3");
        ASSERT_TRUE(run_quietly({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=44100:duration=60", "-metadata",
                                 "artist=" + song_artist, "-metadata", "title=Amsterdam", "-c:a", "libmp3lame", "-y",
                                 song}) &&
                    ::chmod(song.c_str(), 0644) == 0);
        // A DVD in three languages, and a folder the server may not read.
        fs::copy(shared_language_dvd().video_ts, program.folder.make_dir("home/Mon DVD") + "/VIDEO_TS",
                 fs::copy_options::recursive);
        locked = program.folder.make_dir("home/Privé");
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        fs::create_directories(shots);

        vlc_port = std::stoi(program.reserve_port());
        stream_port = std::stoi(program.reserve_port());
        ASSERT_TRUE(program.start({{"HOME", home},
                                   {"TMPDIR", program.folder.make_dir("tmp")},
                                   {"QS_VLC_HTTP_PORT", std::to_string(vlc_port)},
                                   {"QS_VLC_STREAM_PORT", std::to_string(stream_port)}}));
    }

    void TearDown() override {
        if (!locked.empty()) ::chmod(locked.c_str(), 0755);
        if (vlc_port == 0) return;
        program.stop();  // closes VLC (Settings/CloseVLCOnQuit)
        // Whatever happened, no VLC outlives the test.
        fs::path previous = fs::current_path();
        fs::current_path(program.folder.path());
        setenv("QS_VLC_HTTP_PORT", std::to_string(vlc_port).c_str(), 1);
        run_vlc_command_http("shutdown");
        fs::current_path(previous);
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(program.port()); }

    // The requests answered since the last look, from the program's log.
    std::vector<std::pair<std::string, int>> new_requests() {
        std::string log = temp_folder::read(program.folder.path("Quillstream.log"));
        std::vector<std::pair<std::string, int>> out;
        static const std::regex line("code (\\d+) : \\[[^\\]]*\\] \\[(GET|HEAD) ([^ \\]]+) HTTP");
        std::string fresh = log.substr(std::min(log_seen, log.size()));
        log_seen = log.size();
        for (std::sregex_iterator it(fresh.begin(), fresh.end(), line), end; it != end; ++it)
            out.emplace_back((*it)[3], std::stoi((*it)[1]));
        return out;
    }

    // What every page must give the box: nothing to scroll, no request that
    // failed, a way home; then its screenshot, and its links for later.
    void check_page(const std::string& name) {
        SCOPED_TRACE(name);
        browser->screenshot(shots + "/" + std::to_string(++page_count) + "-" + name + ".png");
        std::string size = browser->evaluate(
            "document.documentElement.scrollWidth + 'x' + document.documentElement.scrollHeight");
        EXPECT_EQ(browser->evaluate("document.documentElement.scrollWidth <= 720 && "
                                    "document.documentElement.scrollHeight <= 576"),
                  "true")
            << name << " scrolls: " << size;
        for (const auto& [target, status] : new_requests()) {
            // set_page is the DVD plug-in's own call to the program, which
            // answers it 404 by design; the box never asks for it.
            if (target != "/favicon.ico" && target.rfind("/tools/set_page?", 0) != 0) {
                EXPECT_LT(status, 400) << target << " answered " << status;
            }
        }
        // Every picture the page names is there (an empty address names none).
        EXPECT_EQ(browser->evaluate("Array.from(document.images).filter(i => i.getAttribute('src') && "
                                    "!(i.complete && i.naturalWidth > 0)).map(i => i.src).join(' ')"),
                  "")
            << name << " has broken pictures";
        if (name.rfind("home", 0) != 0) {
            EXPECT_EQ(browser->evaluate("!!document.querySelector('a[href=\"/skin/home.tpl\"]')"), "true")
                << name << " offers no way home";
        }
        std::string hrefs = browser->evaluate(
            "Array.from(document.querySelectorAll('a[href], form[action]'))"
            ".map(e => e.getAttribute('href') || e.getAttribute('action')).join('\\n')");
        std::istringstream lines(hrefs);
        for (std::string link; std::getline(lines, link);) links.insert(link);
    }

    // The number a folder page shows beside the entry whose name (perhaps
    // shortened) begins so.
    int number_shown_for(const std::string& name_start) {
        std::string number = browser->evaluate(
            "(() => { for (const row of document.querySelectorAll('tr')) {"
            " const link = row.querySelector(':scope > td > a'), number = row.querySelector(':scope > td.num');"
            " if (link && number && link.textContent.startsWith(" + json_quote(name_start) + "))"
            " return number.textContent; }"
            " return ''; })()");
        return number.empty() ? -1 : std::stoi(number);
    }

    std::string text() { return browser->evaluate("document.body.innerText"); }

    // Presses a number key. The pages that follow playback refresh
    // themselves (the status page every 5 s, the play page every 10 s): a
    // key pressed as one does goes to the page it leaves, and the refresh
    // comes instead. Then the key is pressed again on the page that came.
    void press_key(int digit) {
        const std::string refresh_target = browser->evaluate(
            "(() => { const m = document.querySelector('meta[http-equiv=refresh]');"
            " if (!m) return ''; const u = new URL(m.content.replace(/^[^;]*;\\s*url=/i, ''), location.href);"
            " return u.pathname + u.search; })()");
        for (int tries = 0; tries < 3; ++tries) {
            browser->press_number_key(digit);
            if (refresh_target.empty() || browser->evaluate("location.pathname + location.search") != refresh_target)
                return;
        }
    }

    // Presses the number a folder page shows beside that entry, and checks
    // the page it leads to.
    void press_number_of(const std::string& name_start, const std::string& page) {
        int number = number_shown_for(name_start);
        if (number < 0) throw std::runtime_error("no number for " + name_start + " in: " + text());
        press_key(number);
        check_page(page);
    }

    void walk();
    void walk_slideshow_stop();
    void walk_song_lyrics();
    void walk_unreachable_site();

    void set(const char* section, const char* key, const std::string& value) {
        write_setting(program.folder.path("Quillstream.xml"), section, key, value);
    }
    // The VLC commands the program sent, in order, from its log.
    std::vector<std::string> vlc_commands() {
        std::vector<std::string> out;
        const std::string log = temp_folder::read(program.folder.path("Quillstream.log"));
        static const std::regex line("Commande VLC émise via HTTP: \\[([^\\]]*)\\]");
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) out.push_back((*it)[1]);
        return out;
    }

    // Bounded wait until the stream a box opens carries that video (or, for
    // "a", that sound: "<codec>,<channels>"): read from the PC's LAN address,
    // as a box reads it, when the PC has one.
    std::string wait_for_stream(const std::string& wanted, const std::string& kind = "v") {
        std::string seen;
        auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            const std::string url = "http://" + stream_host + ":" + std::to_string(stream_port) + "/";
            seen = kind == "a" ? probe_stream(url, "a", "codec_name,channels") : probe_stream(url);
            if (seen == wanted) break;
            std::this_thread::sleep_for(200ms);
        }
        return seen;
    }

    // Bounded wait until the stream a box opens carries that tone; the tone
    // heard last.
    double wait_for_tone(double wanted) {
        double heard = -1;
        auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            heard = tone_of("http://" + stream_host + ":" + std::to_string(stream_port) + "/", 2);
            if (std::abs(heard - wanted) < wanted * 0.03) break;
            std::this_thread::sleep_for(200ms);
        }
        return heard;
    }

    staged_program program;
    std::string home, films, locked;
    std::string shots = QS_SKIN_WALK_SHOTS;
    int vlc_port = 0, stream_port = 0;
    std::string stream_host = get_lan_address().empty() ? "127.0.0.1" : get_lan_address();
    std::unique_ptr<chromium_session> browser;
    std::string pc_name = to_lower_ascii(system_host_name());
    size_t log_seen = 0;
    int page_count = 0;
    std::set<std::string> links;
    const std::string song_artist = "Brel & <Co>";
    size_t slideshow_stop_at = 0;  // among the VLC commands sent
    fake_http_server lyrics_site;
};

TEST_F(fresh_install, number_keys_lead_from_the_home_page_to_a_playing_film_and_back) {
    try {
        walk();
    } catch (const std::runtime_error& error) {
        ADD_FAILURE() << error.what() << " after page " << page_count;
    }
    if (HasFailure()) std::cout << "The program's log:\n" << temp_folder::read(program.folder.path("Quillstream.log"));
}

void fresh_install::walk() {
    // The PC's network name, as a box would write it, for the page such a
    // box gets at /config.
    browser = std::make_unique<chromium_session>(program.folder.make_dir("chromium"),
                                                 "--host-resolver-rules=MAP " + pc_name + " 127.0.0.1");
    browser->open(base() + "/skin/home.tpl");
    check_page("home");

    press_key(7);  // the folders: the user's home folder
    check_page("personal-folder");
    walk_slideshow_stop();
    press_number_of("Films/", "films");
    press_number_of("Un film au titre", "play-mp4");
    // The stream a box opens: MPEG-2, the wide HD film fitted to the TV and
    // still wide.
    EXPECT_EQ(wait_for_stream("mpeg2video,720,576,16:9"), "mpeg2video,720,576,16:9");
    press_key(8);  // the sound settings, and back
    check_page("sound-settings");
    press_key(3);
    check_page("play-mp4-again");
    press_key(7);  // what plays
    check_page("status-mp4");
    EXPECT_NE(text().find("Un film au titre vraiment très long"), std::string::npos) << text();

    press_key(9);  // back to the folder
    check_page("films-again");
    press_number_of(short_film, "play-mkv");
    EXPECT_EQ(wait_for_stream("mpeg2video,320,240,4:3"), "mpeg2video,320,240,4:3");
    press_key(0);
    check_page("home-again");
    press_key(9);
    check_page("extras");
    press_key(2);
    check_page("about");
    press_key(0);
    check_page("home-from-about");
    walk_song_lyrics();
    walk_unreachable_site();

    // A folder the server may not read says so, and its first number leads
    // back up.
    press_key(7);
    check_page("personal-folder-again");
    press_number_of("Privé/", "unreadable-folder");
    EXPECT_NE(text().find("Dossier illisible"), std::string::npos) << text();
    EXPECT_NE(text().find(locked), std::string::npos) << text();
    EXPECT_EQ(number_shown_for("../"), 0) << text();
    press_key(0);
    check_page("personal-folder-from-unreadable");

    // A DVD: the language picked on its page is the one the box hears.
    press_number_of("Mon DVD/", "dvd-folder");
    press_number_of("VIDEO_TS/", "dvd");
    EXPECT_NE(text().find("Anglais"), std::string::npos) << text();
    // The remote's arrows and OK: English (the disc's third stream), then
    // the start button.
    browser->follow("document.querySelector('input[name=lang][value=\"2\"]').checked = true;"
                    "document.querySelector('form').submit(); true");
    check_page("play-dvd");
    EXPECT_NEAR(wait_for_tone(language_dvd_tones[2]), language_dvd_tones[2], language_dvd_tones[2] * 0.03);
    press_key(0);
    check_page("home-from-dvd");

    // With the optical output on, the DVD's AC-3 language and an AC-3 song
    // reach the box's stream as they are, the DVD's picture with them.
    write_setting(program.folder.path("Quillstream.xml"), "Settings", "OpticalOutput", "1");
    press_key(7);
    check_page("personal-folder-for-optical");
    press_number_of("Mon DVD/", "dvd-folder-optical");
    press_number_of("VIDEO_TS/", "dvd-optical");
    browser->follow("document.querySelector('input[name=lang][value=\"2\"]').checked = true;"
                    "document.querySelector('form').submit(); true");
    check_page("play-dvd-optical");
    EXPECT_EQ(wait_for_stream("mpeg2video,720,576,16:9"), "mpeg2video,720,576,16:9");
    EXPECT_EQ(wait_for_stream("ac3,2", "a"), "ac3,2");
    press_key(0);
    check_page("home-from-dvd-optical");
    press_key(7);
    check_page("personal-folder-for-song");
    press_number_of("Musique/", "music");
    press_number_of("concert", "play-song-optical");
    EXPECT_EQ(wait_for_stream("ac3,6", "a"), "ac3,6");
    press_key(0);
    check_page("home-from-song");

    // The pages no number key of this walk reaches: the sound settings with
    // the optical output on (the file copied as it stands), and what a box
    // gets at /config.
    browser->open(base() + "/settings.html");
    check_page("sound-settings-optical");
    // Styled: the title in the skin's yellow.
    EXPECT_EQ(browser->evaluate("getComputedStyle(document.querySelector('.title')).color"), "rgb(255, 210, 31)");
    browser->open("http://" + pc_name + ":" + std::to_string(program.port()) + "/config");
    check_page("config-from-a-box");
    EXPECT_NE(text().find("Pour configurer Quillstream"), std::string::npos) << text();
    EXPECT_NE(text().find("http://127.0.0.1:" + std::to_string(program.port()) + "/config"), std::string::npos)
        << text();

    // No "next" came after the slideshow's stop: nothing of the walk since
    // asked for one.
    std::vector<std::string> sent = vlc_commands();
    ASSERT_LT(slideshow_stop_at, sent.size());
    EXPECT_EQ(std::count(sent.begin() + long(slideshow_stop_at), sent.end(), "next"), 0)
        << "the slideshow went on after 5 Arrêter";

    // Every page the walk passed offers links that answer (actions left out:
    // they would play, seek or stop).
    browser.reset();
    for (std::string link : links) {
        for (size_t at; (at = link.find("&amp;")) != std::string::npos;) link.replace(at, 5, "&");
        std::string path = link.substr(0, link.find('?'));
        if (link.rfind("/", 0) != 0 || path == "/play" || path == "/slideshow" || path == "/control" ||
            path == "/seek" || path.rfind("/tools/", 0) == 0 || link.find("numkey=") != std::string::npos)
            continue;
        EXPECT_EQ(program.get(link).status, 200) << link;
    }

    // Every picture was right, and VLC's messages went to their own file,
    // none to the program's output.
    const std::string output = temp_folder::read(program.folder.path("program-output.log"));
    EXPECT_FALSE(std::regex_search(output, std::regex("\\[[0-9a-f]{16}\\] [^\\n]* error: "))) << output;
    EXPECT_NE(temp_folder::read(program.folder.path("vlc.log")).find("error: "), std::string::npos);
}

// The pictures of the home folder as a slideshow, a picture a second, then
// 5 on the status page: the slideshow ends with the player.
void fresh_install::walk_slideshow_stop() {
    set("Images", "SlideshowDelay", "1");
    browser->follow("location = document.querySelector('a[href^=\"/slideshow?\"]').href; true");
    check_page("slideshow");
    EXPECT_TRUE(eventually([this] {
        auto sent = vlc_commands();
        return std::count(sent.begin(), sent.end(), "next") >= 1;
    })) << "the slideshow never moved on";
    press_key(7);
    check_page("status-slideshow");
    press_key(5);
    const std::vector<std::string> sent = vlc_commands();
    auto stop = std::find(sent.rbegin(), sent.rend(), "stop");
    ASSERT_NE(stop, sent.rend()) << "5 sent no stop";
    slideshow_stop_at = size_t(sent.rend() - stop) - 1;
    // Nothing plays any more: the status page gives way to the folder.
    check_page("slideshow-stopped");
    EXPECT_NE(text().find("Diaporama des photos"), std::string::npos) << text();
}

// A playing song's status page offers its lyrics by a number key; the
// lyrics site gets the song's tags, each one value of its own.
void fresh_install::walk_song_lyrics() {
    lyrics_site.on("/advanced.php", fake_response(200, "<a href=\"/listlyrics.php?hid=7\">Amsterdam</a>"));
    lyrics_site.on("/listlyrics.php?hid=7",
                   fake_response(200, "<font face=\"Trebuchet MS, Verdana, Arial\" size=-1>Dans le port "
                                      "d'Amsterdam<br>y a des marins qui chantent</font>"));
    set("Services", "LyricsUrl", lyrics_site.url(""));
    set("Security", "RelayHost", "127.0.0.1:" + std::to_string(lyrics_site.port()));
    press_key(7);
    check_page("personal-folder-for-song");
    press_number_of("Musique/", "music");
    press_number_of("Amsterdam", "play-song");
    press_key(7);
    check_page("status-song");
    EXPECT_NE(text().find("Paroles de la chanson"), std::string::npos) << text();
    press_key(4);
    check_page("lyrics");
    EXPECT_NE(text().find("Dans le port d'Amsterdam"), std::string::npos) << text();
    auto asked = lyrics_site.requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].query().find("artist=Brel%20%26%20%3CCo%3E&"), std::string::npos) << asked[0].query();
    EXPECT_NE(asked[0].query().find("song=Amsterdam&"), std::string::npos) << asked[0].query();
    press_key(0);
    check_page("home-from-lyrics");
}

// With no network, the TV listings say which site they could not reach
// and why, and keep their links.
void fresh_install::walk_unreachable_site() {
    set("Services", "TVListingsUrl", "http://tv.nowhere.invalid");
    press_key(9);
    check_page("extras-for-tv");
    browser->follow("location = document.querySelector('a[href=\"/wait?/guidetele\"]').href; true");
    ASSERT_TRUE(eventually([this] {
        return browser->evaluate("location.pathname === '/guidetele' && document.readyState === 'complete'") ==
               "true";
    })) << "the wait page never led to the listings";
    check_page("tv-unreachable");
    // Unknown, or a time-out when the machine's name server is slow to say so.
    const std::string shown = text();
    EXPECT_TRUE(shown.find("Le site tv.nowhere.invalid est introuvable") != std::string::npos ||
                shown.find("Le site tv.nowhere.invalid n'a pas répondu à temps") != std::string::npos)
        << shown;
    press_key(0);
    check_page("home-from-tv");
}

}  // namespace
}  // namespace qs::test
