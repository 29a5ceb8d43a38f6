// /tools through the real server, VLC faked: the commands meant for plug-ins
// answer only the program's own modules, and what a request puts into a
// playlist or the log stays one item or one line.
#include <gtest/gtest.h>

#include "pages/dispatcher.h"
#include "pages_fixture.h"
#include "playback/playlist.h"
#include "support/eventually.h"
#include "tools_caller.h"

namespace qs::test {
namespace {

class tools_commands : public pages_fixture {
protected:
    // As a program just started, whatever an earlier test of this process
    // left: the tests judge the mode the commands leave.
    void SetUp() override {
        pages_fixture::SetUp();
        set_page_mode(page_list);
    }
    void TearDown() override {
        set_page_mode(page_list);
        pages_fixture::TearDown();
    }

    // The lines of the program's playlist that VLC takes for items.
    static std::vector<std::string> items_of_playlist() {
        std::vector<std::string> items;
        std::istringstream text(temp_folder::read(get_playlist_path()));
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] != '#') items.push_back(line);
        }
        return items;
    }
    bool log_holds(const std::string& text) const { return server->log().find(text) != std::string::npos; }
    // The access line is written after the answer has gone.
    bool log_gets(const std::string& text) const {
        return eventually([&] { return log_holds(text); }, std::chrono::seconds(30));
    }
};

// Any page the box shows, or any box, could make it ask for these.
TEST_F(tools_commands, a_box_gets_403_from_every_command_meant_for_plugins_and_nothing_acts) {
    const std::string user_playlist = folder().write("media/mine.m3u", "/srv/a.avi\n");
    const std::string targets[] = {
        "get_version", "put_page?skins/default/blank.tpl", "start_vlc?%2Fsrv%2Fa.avi",
        "run_vlc_command_http?pause", "build_playlist?/srv/a.avi",
        "build_playlist_from_file_and_play?" + url_encode(user_playlist), "run_playlist?/srv/a.avi",
        "get_skin_dir", "get_skin_background", "put_skin_background", "get_best_template_file?tpl=play.html",
        "log_info?box-was-here", "log_warning?box-was-here", "log_error?box-was-here", "set_page?status",
    };
    const std::string secret = tools_secret();
    ASSERT_EQ(secret.size(), 32u);
    const std::string header = std::string(tools_secret_header) + ": ";
    const std::string proofs[] = {
        "",
        header + "\r\n",
        header + std::string(32, '0') + "\r\n",
        header + secret.substr(0, 31) + "\r\n",
        header + secret + "0\r\n",
        "Referer: http://localhost/skin/play.html\r\n",
    };
    vlc.clear_requests();
    for (const std::string& target : targets) {
        for (const std::string& proof : proofs) {
            SCOPED_TRACE(target + " with " + proof);
            page_answer answer = get("/tools/" + target, "localhost", proof);
            EXPECT_EQ(answer.status, 403);
            EXPECT_EQ(answer.body.find("skins/default"), std::string::npos);
        }
    }
    EXPECT_TRUE(commands().empty()) << "VLC was told something";
    EXPECT_FALSE(fs::exists(get_playlist_path()));
    EXPECT_FALSE(log_holds(": box-was-here\r\n")) << server->log();
    EXPECT_EQ(current_page_mode.load(), page_list);
}

// The pages the box is shown link to these: they stay open to it.
TEST_F(tools_commands, the_commands_the_boxs_pages_link_to_answer_a_box) {
    folder().write("media/film.avi", "x");
    const std::string targets[] = {
        "play_item?item=4&backurl=/about", "next_item", "prev_item", "repair_sound", "repair_sound?2",
        "toggle_sound", "play_media_file?file=" + url_encode(folder().path("media/film.avi")) + "&time=12"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const int status = get("/tools/" + target).status;
        EXPECT_NE(status, 403);
        EXPECT_NE(status, 0);
    }
    EXPECT_EQ(items_of_playlist(), std::vector<std::string>{folder().path("media/film.avi")});
}

// The road of the DVD and audio CD plug-ins: a library with its own copy of
// the core knows the program's one secret and is obeyed; the secret travels
// in a header, so the log, which writes request lines, never holds it.
TEST_F(tools_commands, a_module_of_the_program_is_obeyed_and_its_secret_never_reaches_the_log) {
    tools_caller module;
    EXPECT_EQ(module.secret(), tools_secret()) << "one secret per program, whatever the module";
    vlc.clear_requests();
    EXPECT_EQ(module.command("run_vlc_command_http?pause"), 1);
    EXPECT_EQ(commands(), std::vector<std::string>{"pause"});
    EXPECT_EQ(module.command("log_info?from%20a%20module"), 1);
    EXPECT_EQ(module.command("set_page?status"), 1);
    EXPECT_EQ(current_page_mode.load(), page_status);
    EXPECT_TRUE(log_gets(": from%20a%20module\r\n")) << server->log();
    EXPECT_TRUE(log_gets("[GET /tools/set_page?status HTTP/1.1]")) << server->log();
    EXPECT_FALSE(log_holds(tools_secret())) << server->log();
}

// "#EXTVLCOPT:demux=dump,x.avi|#EXTVLCOPT:demuxdump-file=<skin>/leak.avi|<film>"
// once made VLC copy the film (or the settings file, VLC's password included)
// into the folder the server serves.
TEST_F(tools_commands, entries_that_are_no_path_or_address_never_become_playlist_lines) {
    const std::string film = folder().write("media/#1 \"film\" <100%>.avi", "x");
    const std::string leak = folder().path("skins/default/leak.avi");
    page_answer built = get_as_module("/tools/build_playlist?#EXTVLCOPT:demux=dump,x.avi|"
                                      "#EXTVLCOPT:demuxdump-file=" + leak + "|" + url_encode(film) + "|x.avi");
    EXPECT_EQ(built.status, 200);
    EXPECT_EQ(built.body, get_playlist_path());
    // Not decoded: the film's encoded name is one more relative path.
    EXPECT_EQ(items_of_playlist(), (std::vector<std::string>{url_encode(film), "x.avi"}));
    EXPECT_EQ(temp_folder::read(get_playlist_path()).find("demux"), std::string::npos);

    // A decoded name from a box: a leading '#' or a blank before it, or a
    // line break, make no line of their own: no playlist is written, and the
    // page says the file cannot be played.
    fs::remove(get_playlist_path());
    for (const std::string& hostile : {std::string("#EXTVLCOPT:demux=dump,x.avi"), std::string(" #x.avi"),
                                       std::string("\t#EXTVLCOPT:x.avi"), film + "\r\n#EXTVLCOPT:demux=dump\r\n" + film}) {
        SCOPED_TRACE(hostile);
        page_answer answer = get("/tools/play_media_file?file=" + url_encode(hostile));
        EXPECT_EQ(answer.status, 200);
        EXPECT_NE(answer.body.find("ne peut pas être lu"), std::string::npos);
        EXPECT_FALSE(fs::exists(get_playlist_path()));
    }
    EXPECT_EQ(get("/tools/play_media_file?file=" + url_encode(film)).status, 200);
    EXPECT_EQ(items_of_playlist(), std::vector<std::string>{film});
}

// Reading the log (where a request could plant lines) or the settings file as
// a playlist is refused; a user's playlist is read, its option lines left out.
TEST_F(tools_commands, build_playlist_from_file_reads_only_playlists) {
    const std::string film = folder().write("media/film.avi", "x");
    fs::create_directories(folder().path("media/folder.m3u"));
    fs::create_symlink(folder().path("Quillstream.log"), folder().path("media/log.m3u"));
    fs::create_symlink(folder().path("Quillstream.xml"), folder().path("media/settings.m3u"));
    vlc.clear_requests();
    for (const char* refused : {"Quillstream.log", "Quillstream.xml", "media/log.m3u", "media/settings.m3u",
                                "media/folder.m3u", "media/missing.m3u"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(get_as_module("/tools/build_playlist_from_file_and_play?" + url_encode(folder().path(refused))).status,
                  404);
    }
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(fs::exists(get_playlist_path()));

    const std::string mine = folder().write("media/Mine.M3U", "#EXTM3U\n#EXTVLCOPT:demux=dump\n"
                                                              "#EXTVLCOPT:demuxdump-file=/tmp/leak.avi\n" + film + "\n");
    EXPECT_EQ(get_as_module("/tools/build_playlist_from_file_and_play?" + url_encode(mine)).status, 200);
    EXPECT_EQ(items_of_playlist(), std::vector<std::string>{film});
    EXPECT_EQ(temp_folder::read(get_playlist_path()).find("demux"), std::string::npos);
    ASSERT_FALSE(commands().empty());
}

// A name decoded from a request, with CR/LF and a forged line after them,
// stays inside the one log line that names it.
TEST_F(tools_commands, a_line_break_of_a_request_stays_inside_its_log_line) {
    const std::string forged = "01/01 00:00:00: FATAL: forged";
    get("/tools/play_media_file?file=" + url_encode("/srv/x\r\n" + forged + ".avi"));
    EXPECT_TRUE(log_gets("Lecture impossible de [/srv/x\\r\\n" + forged + ".avi] : le chemin de son dossier contient"))
        << server->log();
    std::istringstream log(server->log());
    for (std::string line; std::getline(log, line);) EXPECT_NE(line.rfind(forged, 0), 0u) << line;
}

}  // namespace
}  // namespace qs::test
