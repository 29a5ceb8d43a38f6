// /config from the PC's browser: shown and saved only for a loopback peer
// that names this PC (localhost, 127.x.x.x, [::1]), saved only with the token
// of a page we rendered, and the page says how the save went.
#include <ifaddrs.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <fstream>

#include "pages_fixture.h"
#include "playback/playlist.h"
#include "playback/vlc_items.h"
#include "playback/vlc_start_items.h"
#include "util/text.h"
#include "tools_caller.h"
#include "support/scoped_env.h"

namespace qs::test {
namespace {

class config_page : public pages_fixture {
protected:
    std::string setting(const char* section, const char* key) {
        return read_setting(settings_file, section, key, "<unset>");
    }
    // The token of a freshly rendered settings page.
    std::string page_token() {
        page_answer page = get("/config", "localhost:" + std::to_string(server->port));
        std::string marker = "name=\"token\" value=\"";
        size_t at = page.body.find(marker);
        if (at == std::string::npos) return "";
        at += marker.size();
        return page.body.substr(at, page.body.find('"', at) - at);
    }
    // The Location of an answer, "" when it has none.
    static std::string location_of(const page_answer& answer) {
        const std::string marker = "\r\nLocation: ";
        size_t at = answer.head.find(marker);
        if (at == std::string::npos) return "";
        at += marker.size();
        return answer.head.substr(at, answer.head.find("\r\n", at) - at);
    }
    // A save as the browser makes it: the page it is sent on to.
    page_answer save(const std::string& target, const std::string& host = "localhost") {
        page_answer answer = get(target, host);
        return answer.status == 303 ? get(location_of(answer), host) : answer;
    }
};

TEST_F(config_page, shows_each_setting_in_its_placeholder) {
    // Escaped whole, so that a value like "&amp;" comes back unchanged on save.
    set("VLC", "WindowName", "VLC \"x\" &amp; <b>");
    set("VLC", "Path", "/opt/vlc <b>");
    std::string file = temp_folder::read(folder().path(settings_file));
    replace_all(file, "</Quillstream>", "<Security><AuthIP>127.</AuthIP><AuthIP>192.168.</AuthIP></Security></Quillstream>");
    std::ofstream(folder().path(settings_file)) << file;
    page_answer page = get("/config", "localhost:8080");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("name=\"QS_VLC_WindowName\" value=\"VLC &quot;x&quot; &amp;amp; &lt;b&gt;\""),
              std::string::npos);
    // What the page only shows: each value of the key, the default when none.
    EXPECT_NE(page.body.find("<code>/opt/vlc &lt;b&gt;</code>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<code>127., 192.168.</code>"), std::string::npos) << "Security's lists";
    EXPECT_NE(page.body.find("Confirmer l'arrêt du PC (1 = oui, 0 = non)</td><td><code>1</code>"), std::string::npos);
    EXPECT_EQ(page.body.find("name=\"QS_VLC_Path\""), std::string::npos);
    EXPECT_EQ(page.body.find("name=\"QS_Security_"), std::string::npos);
    // A key still at its default shows the default, so an unchanged save keeps it.
    EXPECT_NE(page.body.find("name=\"QS_VLC_Loop\" value=\"1\""), std::string::npos);
    EXPECT_EQ(page.body.find("$QS_"), std::string::npos);
    EXPECT_EQ(page_token().size(), 64u);
}

TEST_F(config_page, saves_with_the_token_of_a_rendered_page_and_says_so) {
    std::string token = page_token();
    // What a browser sends for "100%41+1 2", "a b+c" and "%41": each value is
    // decoded once, not twice.
    page_answer answer = save("/config?token=" + token + "&QS_DVD_Language=a+b%2Bc&QS_Images_SlideshowDelay=%2541"
                             "&QS_VLC_WindowName=100%2541%2B1+2&QS_NoSection=1&other=2",
                             "localhost");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("<body bgcolor=\"#0b1a33\" text=\"#ffffff\">\n<p><b>Configuration enregistrée.</b></p>"),
              std::string::npos)
        << answer.body;
    EXPECT_EQ(setting("DVD", "Language"), "a b+c");
    EXPECT_EQ(setting("Images", "SlideshowDelay"), "%41");
    EXPECT_EQ(setting("VLC", "WindowName"), "100%41+1 2");
    EXPECT_NE(answer.body.find("name=\"QS_VLC_WindowName\" value=\"100%41+1 2\""), std::string::npos);
    EXPECT_EQ(get("/config", "localhost").status, 200) << "the settings file still loads";
}

// A settings page a plug-in rendered through its own copy of the core (a
// favourite leading to /config) saves through the program.
TEST_F(config_page, a_page_rendered_by_a_plugins_core_saves) {
    tools_caller module;
    page_answer answer = save("/config?token=" + module.config_token() + "&QS_VLC_Loop=0", "localhost");
    EXPECT_NE(answer.body.find("Configuration enregistrée."), std::string::npos) << answer.body;
    EXPECT_EQ(setting("VLC", "Loop"), "0");
}

// The save leads on to the page, which says once how it went: a reload of
// that page neither saves again nor says so again.
TEST_F(config_page, a_reload_after_a_save_neither_saves_nor_says_it_again) {
    page_answer answer = get("/config?token=" + page_token() + "&QS_VLC_Loop=0", "localhost");
    EXPECT_EQ(answer.status, 303);
    const std::string page = location_of(answer);
    EXPECT_EQ(page.rfind("/config?saved=", 0), 0u) << answer.head;
    EXPECT_EQ(setting("VLC", "Loop"), "0");
    EXPECT_NE(get(page).body.find("<p><b>Configuration enregistrée.</b></p>"), std::string::npos);
    set("VLC", "Loop", "1");  // changed since, from the tray say
    page_answer reloaded = get(page);
    EXPECT_EQ(reloaded.status, 200);
    EXPECT_EQ(reloaded.body.find("Configuration enregistrée."), std::string::npos) << reloaded.body;
    EXPECT_NE(reloaded.body.find("name=\"QS_VLC_Loop\" value=\"1\""), std::string::npos);
    EXPECT_EQ(setting("VLC", "Loop"), "1");
}

TEST_F(config_page, save_that_cannot_be_written_says_so) {
    std::string token = page_token();
    fs::remove(folder().path(settings_file));
    folder().make_dir(settings_file);  // no file can be written there
    page_answer answer = save("/config?token=" + token + "&QS_VLC_Loop=0", "localhost");
    fs::remove(folder().path(settings_file));
    EXPECT_NE(answer.body.find("Erreur : la configuration n'a pas pu être enregistrée"), std::string::npos)
        << answer.body;
    EXPECT_EQ(answer.body.find("Configuration enregistrée."), std::string::npos);
}

TEST_F(config_page, saves_nothing_without_a_known_token_or_from_another_host) {
    std::string token = page_token();
    struct attempt {
        std::string query;
        std::string host;
        const char* says;
    };
    const char* expired = "Rien n'a été enregistré : cette page a expiré";
    const char* elsewhere = "Pour configurer Quillstream, allez sur votre PC";
    const attempt attempts[] = {
        {"QS_VLC_Path=/tmp/evil", "localhost", expired},
        {"token=&QS_VLC_Path=/tmp/evil", "localhost", expired},
        {"token=0123&QS_VLC_Path=/tmp/evil", "localhost", expired},
        {"token=" + token + "&QS_VLC_Path=/tmp/evil", "LOCALHOST", elsewhere},
        // Names of other sites get no page at all.
        {"token=" + token + "&QS_VLC_Path=/tmp/evil", "evil.example", "400 Bad request"},
        {"token=" + token + "&QS_VLC_Path=/tmp/evil", "127.0.0.1.evil.example", "400 Bad request"},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.query + " Host " + a.host);
        page_answer answer = get("/config?" + a.query, a.host);
        EXPECT_EQ(setting("VLC", "Path"), "<unset>");
        EXPECT_NE(answer.body.find(a.says), std::string::npos) << answer.body;
    }
}

TEST_F(config_page, the_pcs_own_names_get_the_page_and_others_the_message) {
    set("VLC", "HttpPassword", "s3cret");
    const std::string port = std::to_string(server->port);
    for (const std::string& host : std::vector<std::string>{"localhost:" + port, "127.0.0.1:" + port, "127.0.0.1", "127.1.2.3", "[::1]:" + port}) {
        SCOPED_TRACE(host);
        page_answer page = get("/config", host);
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find("name=\"token\""), std::string::npos) << page.body;
    }
    // The message names the address to open on the PC, with the server's port.
    scoped_env moved_port("QS_HTTP_PORT", "18123");
    page_answer page = get("/config", "LOCALHOST");
    EXPECT_NE(page.body.find("Choisissez ensuite Configuration dans le menu."), std::string::npos);
    EXPECT_NE(page.body.find("Ou ouvrez http://127.0.0.1:18123/config<br>dans le navigateur du PC."), std::string::npos);
    EXPECT_EQ(page.body.find("token"), std::string::npos);
    // Names of other sites get no page at all.
    for (const char* host : {"box.example:8080", "localhost.example", "128.0.0.1", "[::2]"}) {
        SCOPED_TRACE(host);
        page = get("/config", host);
        EXPECT_EQ(page.status, 400);
        EXPECT_EQ(page.body.find("token"), std::string::npos);
    }
}

// The PC's browser opened on http://[::1]:8080/config.
TEST_F(config_page, ipv6_loopback_browser_gets_the_page_and_saves) {
    std::unique_ptr<raw_client> client;
    try {
        client = std::make_unique<raw_client>(server->port, raw_client::over_ipv6{});
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    std::string host = "[::1]:" + std::to_string(server->port);
    client->send("GET /config?token=" + page_token() + "&QS_VLC_Loop=0 HTTP/1.0\r\nHost: " + host + "\r\n\r\n");
    std::string text = client->read_all();
    client->close();
    EXPECT_NE(text.find(" 303 See Other\r\n"), std::string::npos) << text;
    EXPECT_EQ(setting("VLC", "Loop"), "0");
    // The answer's line is logged once it has gone.
    EXPECT_TRUE(eventually([&] { return server->log().find("[::1] [GET /config?token=") != std::string::npos; }))
        << server->log();
}

// An emptied field is saved empty, and the answer says only what was done:
// a refusal alone is not followed by a word on other settings.
TEST_F(config_page, an_emptied_field_is_saved_and_the_answer_says_only_what_was_done) {
    set("Services", "WeatherUrl", "http://meteo.example");
    page_answer answer = save("/config?token=" + page_token() + "&QS_Services_WeatherUrl=&QS_VLC_Loop=1");
    EXPECT_NE(answer.body.find("<p><b>Configuration enregistrée.</b></p>"), std::string::npos) << answer.body;
    EXPECT_EQ(setting("Services", "WeatherUrl"), "<unset>");
    EXPECT_NE(answer.body.find("name=\"QS_Services_WeatherUrl\" value=\"\""), std::string::npos);

    set("VLC", "HttpPassword", "s3cret");
    struct row {
        const char* query;
        std::vector<const char*> says;  // the page's messages, in order
    };
    const row rows[] = {
        {"&QS_VLC_ImageWidth=9999", {"La valeur de VLC/ImageWidth n'a pas été changée"}},
        {"&QS_VLC_ImageWidth=9999&QS_VLC_Loop=0",
         {"La valeur de VLC/ImageWidth n'a pas été changée", "Les autres réglages ont été enregistrés."}},
        // VLC keeps the password it was started with.
        {"&QS_VLC_HttpPassword=", {"Le mot de passe de VLC n'a pas été changé"}},
        {"&other=1", {"Rien n'a été enregistré : aucun réglage n'a été envoyé."}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.query);
        answer = save("/config?token=" + page_token() + r.query);
        std::vector<std::string> said;
        for (size_t at = answer.body.find("<p><b>"); at != std::string::npos; at = answer.body.find("<p><b>", at + 1))
            said.push_back(answer.body.substr(at + 6, answer.body.find("</b></p>", at) - at - 6));
        ASSERT_EQ(said.size(), r.says.size()) << answer.body;
        for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i].rfind(r.says[i], 0), 0u) << said[i];
    }
    EXPECT_EQ(setting("VLC", "HttpPassword"), "s3cret");
    EXPECT_EQ(setting("VLC", "ImageWidth"), "<unset>");
}

// Any local user reaches this page: who gets in (the addresses let in, the
// names answered, what the relay may reach), the program the server runs and
// the shutdown without confirmation change in Quillstream.xml only. A save
// that names them is refused for each, named, and the rest is saved; the
// values a page sends back unchanged save as before.
TEST_F(config_page, who_gets_in_and_what_runs_change_in_the_settings_file_only) {
    const std::string loopback_service = "127.0.0.1:" + std::to_string(server->port);
    const std::pair<const char*, std::string> rows[] = {
        {"Security_AuthIP", "0"},
        {"Security_RelayHost", loopback_service},
        {"Security_ServerName", "evil.example"},
        {"Security_Other", "1"},
        {"Settings_ConfirmShutdown", "0"},
        {"VLC_Path", "/usr/bin/true"},
    };
    for (const auto& [key, value] : rows) {
        SCOPED_TRACE(std::string(key) + "=" + value);
        const std::string section = std::string(key).substr(0, std::string(key).find('_'));
        const std::string name = std::string(key).substr(section.size() + 1);
        set("VLC", "Loop", "1");
        const std::string file_before = temp_folder::read(folder().path(settings_file));
        page_answer answer =
            save("/config?token=" + page_token() + "&QS_" + key + "=" + url_encode(value) + "&QS_VLC_Loop=0");
        EXPECT_NE(answer.body.find("« " + section + "/" + name + " » n'a pas été changé"), std::string::npos)
            << answer.body;
        EXPECT_NE(answer.body.find("se règlent dans Quillstream.xml, pas depuis cette page"), std::string::npos);
        EXPECT_NE(answer.body.find("Les autres réglages ont été enregistrés."), std::string::npos);
        EXPECT_EQ(setting("VLC", "Loop"), "0");
        set("VLC", "Loop", "1");
        EXPECT_EQ(temp_folder::read(folder().path(settings_file)), file_before) << "the refused key is as it was";
    }
    EXPECT_NE(server->log().find("/config : valeur refusée pour Security/AuthIP [0]"), std::string::npos);
    // The file stays free to say anything; a page that sends a value back
    // unchanged saves.
    set("VLC", "Path", "/usr/bin/true");
    page_answer answer = save("/config?token=" + page_token() + "&QS_VLC_Path=%2Fusr%2Fbin%2Ftrue");
    EXPECT_NE(answer.body.find("Configuration enregistrée."), std::string::npos) << answer.body;
}

// Any local user reaches this page: a value that lands on VLC's command line
// (--http-src made VLC run a user's own scripts), in a playlist line or in a
// path changes only within its allow-list, and the page says what is allowed.
TEST_F(config_page, values_for_command_lines_playlists_and_paths_change_only_within_their_allow_list) {
    folder().make_dir("skins/other");
    struct row {
        const char* key;  // QS_<section>_<key>
        std::string value;
        const char* says;  // "" when saved
    };
    const row rows[] = {
        {"VLC_Options", "--http-src /tmp/evil", "« --http-src » n'est pas permis."},
        {"VLC_Options", "--sout-standard-access=file --sout-standard-mux=ts --sout-standard-dst=/home/u/.profile",
         "« --sout-standard-access=file » n'est pas permis."},
        {"VLC_Options", "--sout-standard-dst=Quillstream.xml", "sans --sout-standard-access"},
        {"VLC_Options", "--sout=#std{access=file,dst=/tmp/x}", "n'est pas permis."},
        {"VLC_Options", "--sout-standard-access=http --extraintf=telnet", "« --extraintf=telnet »"},
        {"VLC_Options", "--sout-standard-access=udp --sout-standard-dst=../x", "« --sout-standard-dst=../x »"},
        {"VLC_Options", "--sout-standard-access=udp --sout-standard-mux=ts --sout-standard-dst=192.168.1.20:1234", ""},
        {"VLC_Options", "--sout-standard-access http --sout-standard-mux ts --sout-standard-dst [::]:8083/tv "
                        "--sout-keep --ttl=4 --sout-mux-caching=1500", ""},
        {"VLC_VideoBitrate", "4800\n#EXTVLCOPT:demux=dump",
         "un nombre entier est attendu (sout-transcode-vb=&lt;nombre de 1 à 5 chiffres&gt;)."},
        {"VLC_ImageWidth", "1280", ""},
        // A picture VLC could not send.
        {"VLC_ImageWidth", "100000", "un nombre entier est attendu"},
        {"VLC_ImageHeight", "9999", "(sout-transcode-height=&lt;nombre de 16 à 1920&gt;)"},
        {"VLC_HttpPassword", "known", "Quillstream le choisit lui-même"},
        {"Appearance_Skin", "../../tmp", "n'est pas un dossier de skins."},
        {"Appearance_Skin", "other", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + "=" + r.value);
        const std::string key = r.key, section = key.substr(0, key.find('_')), name = key.substr(key.find('_') + 1);
        const std::string before = setting(section.c_str(), name.c_str());
        page_answer answer = save("/config?token=" + page_token() + "&QS_" + key + "=" + url_encode(r.value) +
                                 "&QS_VLC_Loop=0", "localhost");
        if (*r.says) {
            EXPECT_NE(answer.body.find(r.says), std::string::npos) << answer.body;
            EXPECT_EQ(setting(section.c_str(), name.c_str()), before);
        } else {
            EXPECT_NE(answer.body.find("Configuration enregistrée."), std::string::npos) << answer.body;
            EXPECT_EQ(setting(section.c_str(), name.c_str()), r.value);
        }
        EXPECT_EQ(setting("VLC", "Loop"), "0");
    }
    // The page names what it allows.
    page_answer answer = save("/config?token=" + page_token() + "&QS_VLC_Options=--fullscreen", "localhost");
    EXPECT_NE(answer.body.find("seules les options de sortie du flux sont permises : --sout-standard-access=http ou "
                               "udp"),
              std::string::npos)
        << answer.body;
    // The settings file stays free to say anything; sent back unchanged, it saves.
    set("VLC", "Options", "--fullscreen --sout-standard-access=file --sout-standard-dst=/srv/tv.ts");
    answer = save("/config?token=" + page_token() + "&QS_VLC_Options=" +
                     url_encode("--fullscreen --sout-standard-access=file --sout-standard-dst=/srv/tv.ts"),
                 "localhost");
    EXPECT_NE(answer.body.find("Configuration enregistrée."), std::string::npos) << answer.body;
}

// A line saved in VideoFlags, AudioFlags or ImageFlags is one VLC gets: the
// page refuses, naming it, a line the list of VLC's options does not carry
// from the settings, and a line it saves reaches VLC on both roads: in the
// items our control page enqueues for a VLC already running, and on the
// command line of a VLC started for the play.
TEST_F(config_page, a_flag_line_saves_only_when_vlc_gets_it_and_then_reaches_vlc_on_both_roads) {
    const std::string film = "/srv/Film.avi", song = "/srv/Song.mp3", picture = "/srv/Photo.jpg";
    const std::string canvas = "canvas{width=720,height=576,aspect=16:9}";
    struct row {
        const char* key;        // QS_VLC_<key>
        std::string lines;      // the setting's text
        std::string played;     // what is played once it is saved
        std::string vlc_gets;   // part of the item's transcode chain; "" when refused
    };
    const row rows[] = {
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-vcodec=mp4v", film, "vcodec=mp4v"},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-vb=2000", film, "vb=2000"},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-width=640\r\n#EXTVLCOPT:sout-transcode-height=480", film,
         "width=640,height=480"},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-maxwidth=640\n#EXTVLCOPT:sout-transcode-maxheight=480", film,
         "maxwidth=640,maxheight=480"},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-scale=0.5", film, "scale=0.5"},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-fps=29.97", film, "fps=29.97"},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-deinterlace", film, ",deinterlace"},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-threads=2", film, "threads=2"},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-vfilter=invert:sharpen", film,
         "vfilter=\"invert:sharpen:" + canvas + "\""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-vfilter=deinterlace\n#EXTVLCOPT:sout-deinterlace-mode=yadif", film,
         "vfilter=\"deinterlace{mode=yadif}:" + canvas + "\""},
        {"AudioFlags", "#EXTVLCOPT:sout-transcode-acodec=a52", song, "acodec=a52"},
        {"AudioFlags", "#EXTVLCOPT:sout-transcode-ab=192\n#EXTVLCOPT:sout-transcode-samplerate=48000", song,
         "ab=192,acodec=mpga,samplerate=48000"},
        {"AudioFlags", "#EXTVLCOPT:sout-transcode-channels=6", song, "channels=6"},
        {"ImageFlags", "#EXTVLCOPT:sout-transcode-vfilter=invert", picture, "vfilter=\"deinterlace{mode=blend}:invert\""},
        // Refused: what VLC would not get.
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-venc=x264", film, ""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-vfilter=scene", film, ""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-fps=fast", film, ""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-deinterlace=1", film, ""},
        // Values VLC turns into no picture, no sound, or one it cannot keep
        // up with.
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-width=9999", film, ""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-maxwidth=1", film, ""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-scale=9.999", film, ""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-fps=0.5", film, ""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-vcodec=zzzz", film, ""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-vcodec=h264", film, ""},
        {"AudioFlags", "#EXTVLCOPT:sout-transcode-samplerate=1", song, ""},
        {"AudioFlags", "#EXTVLCOPT:sout-transcode-acodec=vorb", song, ""},
        // One channel of VLC's MPEG audio is buried in noise.
        {"AudioFlags", "#EXTVLCOPT:sout-transcode-channels=1", song, ""},
        // A deinterlacing mode without its filter changes nothing.
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-deinterlace\n#EXTVLCOPT:sout-deinterlace-mode=yadif", film, ""},
        {"ImageFlags", "#EXTVLCOPT:sout-deinterlace-mode=bob", picture, ""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-threads=100", film, ""},
        {"VideoFlags", "#EXTVLCOPT:sout-transcode-vcodec=mp2v}:std{dst=x", film, ""},
        {"VideoFlags", "#EXTVLCOPT:demuxdump-file=/home/u/.profile", film, ""},
        {"AudioFlags", "#EXTVLCOPT:start-time=30", song, ""},
        {"AudioFlags", "/home/u/other.mp3", song, ""},
        {"ImageFlags", "#EXTVLCOPT:sout-transcode-vfilter=canvas", picture, ""},
        {"ImageFlags", "#EXTVLCOPT:sout-transcode-fps=25\r\n#EXTVLCOPT:demux=dump", picture, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + "=" + r.lines);
        set("VLC", r.key, "");
        const std::string before = setting("VLC", r.key);
        page_answer answer = save("/config?token=" + page_token() + "&QS_VLC_" + r.key + "=" + url_encode(r.lines));
        if (r.vlc_gets.empty()) {
            // Named: the last line of the text is the one refused.
            const std::string refused = r.lines.substr(r.lines.rfind('\n') + 1);
            EXPECT_NE(answer.body.find("VLC ne recevrait pas « " + html_escape(refused) + " »"), std::string::npos)
                << answer.body;
            EXPECT_EQ(setting("VLC", r.key), before);
            continue;
        }
        EXPECT_NE(answer.body.find("Configuration enregistrée."), std::string::npos) << answer.body;
        ASSERT_EQ(setting("VLC", r.key), r.lines);
        build_playlist({playlist_entry(r.played, 0)});
        const std::vector<vlc_item> enqueued = read_vlc_items_text(folder().read(get_vlc_items_path()));
        ASSERT_EQ(enqueued.size(), 1u);
        ASSERT_FALSE(enqueued[0].options.empty());
        EXPECT_NE(enqueued[0].options.back().find(r.vlc_gets), std::string::npos) << enqueued[0].options.back();
        const auto words = vlc_start_items(get_playlist_path());
        ASSERT_TRUE(words);
        EXPECT_EQ(words->back(), ":" + enqueued[0].options.back());
        set("VLC", r.key, "");
    }
    // The page names what VLC gets.
    page_answer answer = save("/config?token=" + page_token() + "&QS_VLC_VideoFlags=x");
    EXPECT_NE(answer.body.find("sout-transcode-fps=&lt;images par seconde, de 10 à 60&gt;"), std::string::npos)
        << answer.body;
}

// An IPv4 address of this machine outside 127.0.0.0/8, "" when it has none.
std::string outside_address() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string found;
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        if (std::string(text).rfind("127.", 0) != 0) found = text;
    }
    freeifaddrs(list);
    return found;
}

// The server starts letting in an address of this PC outside the loopback
// network, as a box's network would be.
class config_page_with_a_lan_peer : public config_page {
protected:
    std::string settings_at_start() override {
        address = outside_address();
        return "<Quillstream><Security><AuthIP>127.</AuthIP><AuthIP>" + address +
               "</AuthIP></Security></Quillstream>";
    }
    std::string address;
};

TEST_F(config_page_with_a_lan_peer, gets_the_message_page_even_as_localhost) {
    if (address.empty()) GTEST_SKIP() << "no address outside the loopback network";
    std::string token = page_token();

    raw_client client(server->port, address.c_str());
    client.send("GET /config?token=" + token + "&QS_VLC_WindowName=evil HTTP/1.0\r\nHost: localhost\r\n\r\n");
    std::string text = client.read_all();
    // The addresses let in are read once a process: a run of every test in
    // one process read them before this one.
    if (text.empty()) GTEST_SKIP() << "the allowed addresses were read before this test";
    EXPECT_NE(text.find("Pour configurer Quillstream, allez sur votre PC"), std::string::npos) << text;
    EXPECT_EQ(setting("VLC", "WindowName"), "<unset>");
}

TEST_F(config_page, settings_html_uses_the_digital_track_with_optical_output) {
    // A skin whose page would show whether it went through the template engine.
    folder().write("skins/default/settings.html",
                   "<html><include style.inc>\n<input name=\"aud\" value=\"69(en,mp2)\"></html>\n");
    set("Settings", "OpticalOutput", "1");
    page_answer page = get("/settings.html");
    EXPECT_NE(page.body.find("value=\"69(en,ac3)\""), std::string::npos);
    EXPECT_EQ(page.body.find("69(en,mp2)"), std::string::npos);
    EXPECT_NE(page.body.find("<include style.inc>"), std::string::npos) << "copied, not rendered";
    page = get("/settings.html?x=1");
    EXPECT_NE(page.body.find("69(en,mp2)"), std::string::npos);
    EXPECT_EQ(page.body.find("<include"), std::string::npos) << "rendered as a template";
}

TEST_F(config_page, skin_paths_render_templates_and_serve_pictures) {
    page_answer page = get("/skin/blank.tpl?x=1");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("charset=UTF-8"), std::string::npos);
    page = get("/skin/images/extras.gif");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body.substr(0, 6), "GIF89a");
    EXPECT_EQ(get("/skin/missing.tpl").status, 404);
}

}  // namespace
}  // namespace qs::test
