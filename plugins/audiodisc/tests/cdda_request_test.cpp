// /cdda requests answered by the plug-in's handler in this process, with CUE
// sheets as the drives, the default skin, a fake CD database, a stand-in for
// the main program's /tools page and a fake VLC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cdda_request.h"
#include "disc_toc.h"
#include "net/tools_secret.h"
#include "platform/disc_address.h"
#include "playback/playlist.h"
#include "plugin_api.h"
#include "server/http_request.h"
#include "support/cd_database.h"
#include "support/cd_image.h"
#include "support/fake_http_server.h"
#include "support/loaded_library.h"
#include "support/page_engine_folder.h"
#include "support/plugin_play_folder.h"
#include "support/temp_folder.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::audiodisc {
namespace {

namespace fs = std::filesystem;
using test::fake_http_server;
using test::fake_response;

// Status stays -1 unless ask fills it from the page the handler answered with.
struct answer {
    int status = -1;
    std::string body;
};

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CddaRequests : public ::testing::Test, protected test::plugin_play_folder {
protected:
    // Starts every test with a CD database that knows no album, so a lookup finds nothing unless
    // the test serves its own albums.
    void SetUp() override { test::serve_cd_albums(cddb, {}); }

    // A disc image in a folder of that name (any bytes but '/'), its tracks
    // starting every 20 seconds.
    std::string disc_in(const std::string& folder, std::vector<test::image_track> tracks) {
        // The tracks start at the given times and the disc ends at 1:02:00, so three tracks at
        // 0:02, 0:22 and 0:42 each last 20 seconds.
        return test::make_cd_image(dir, folder + "/disc", tracks, "1:02:00");
    }
    std::string audio_disc(const std::string& folder) {
        return disc_in(folder, {{"0:02:00"}, {"0:22:00"}, {"0:42:00"}});
    }

    // A disc whose id cannot be read fails the test and yields 0.
    static disc_id id_of(const std::string& drive) {
        disc_id id = 0;
        EXPECT_TRUE(get_disc_id(id, drive)) << drive;
        return id;
    }

    // With no mounted volumes given, the pages name each drive by its device path.
    answer ask(const std::string& uri, const std::vector<std::string>& drives,
               const std::vector<drive_info>& mounted = {}) {
        test::page_answer page = test::request_page_from(
            [&](http_request& request) { handle_cdda_request(request, drives, mounted); }, uri);
        return {page.status, page.body()};
    }

    fake_http_server cddb;
};

// The lines of one track, as the main program's VLC control reads them.
std::string track_lines(const std::string& drive, int track, const std::string& bitrate = "256") {
    // Lines end in CRLF. The default bitrate of 256 is what the plug-in writes when the settings
    // give no AudioBitrate.
    return "#EXTINF:CD Audio\r\n#EXTVLCOPT:sout=#transcode:std\r\n#EXTVLCOPT:sout-transcode-ab=" + bitrate +
           "\r\n#EXTVLCOPT:sout-transcode-acodec=mpga\r\n#EXTVLCOPT:cdda-track=" + std::to_string(track) + "\r\n" +
           make_cd_address(drive, track) + "\r\n";
}

// The page for a scan or query that finds no audio CD. Its only link goes back to the folder list.
const char* const no_cd_page = "<p align=center>Pas de CD Audio trouvé</p>"
                               "<p align=center><a focused href=/list?>Retour</a></p>";

TEST_F(CddaRequests, DriveFromTheQueryPlaysEveryAudioTrackWithoutALookup) {
    // The folder name holds characters that URL encoding and HTML escaping must both carry through
    // unchanged.
    std::string drive = audio_disc("Mes CD <1> & 'deux' #3 100%");
    std::string mixed = disc_in("mixte", {{"0:02:00"}, {"0:22:00"}, {"0:42:00", false}});
    // The bitrate set here must show up in every track's sout-transcode-ab line.
    write_setting(settings_file, "VLC", "AudioBitrate", "192");
    struct { std::string drive; std::string lines; } cases[] = {
        {drive, track_lines(drive, 1, "192") + track_lines(drive, 2, "192") + track_lines(drive, 3, "192")},
        // The data track is no song.
        {mixed, track_lines(mixed, 1, "192") + track_lines(mixed, 2, "192")},
    };
    for (const auto& c : cases) {
        tools.clear_requests();
        // The mixed disc is listed first, so the drive that plays is the one the query names, not
        // simply the first one scanned.
        answer page = ask("/cdda?" + url_encode(c.drive), {mixed, c.drive});
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(holds(page.body, "<title>Quillstream - Lecture</title>")) << page.body;
        EXPECT_EQ(playlist(), "#EXTM3U\r\n" + c.lines);
        // The order matters: the background is put up, the playlist is run, and the page turns to
        // play.
        EXPECT_EQ(tools_commands(), (std::vector<std::string>{"/tools/put_skin_background",
                                                              "/tools/run_playlist?" + get_playlist_path(),
                                                              "/tools/set_page?play"}));
        // As the program's own module: the program obeys only those.
        for (const auto& request : tools.requests()) EXPECT_EQ(request.header(tools_secret_header), tools_secret());
    }
    // The cddb count is checked once, after both cases, so neither case made a lookup.
    EXPECT_EQ(cddb.request_count(), 0u) << "a named drive is played without a lookup";
    // The plug-in only reads whether VLC stopped on the disc at once.
    for (const auto& request : vlc.requests())
        EXPECT_EQ(request.target, "/status.html") << "the main program plays it";
}

// Query text reaches no playlist: a drive is played only when the scan
// found an audio CD in it.
TEST_F(CddaRequests, DriveTheScanDidNotFindIsNeverPlayed) {
    std::string drive = audio_disc("cd");
    std::string other = audio_disc("autre");
    std::string data_only = disc_in("donnees", {{"0:02:00", false}});
    // The queries cover a disc outside the scan, a scanned disc with no audio, a system path, an
    // empty query, a drive followed by a CRLF and a playlist option, a trailing NUL, and an
    // encoded CRLF with a cdda scheme.
    for (const std::string& query :
         {url_encode(other), url_encode(data_only), url_encode("/etc/passwd"), std::string(""),
          url_encode(drive + "\r\n#EXTVLCOPT:x"), url_encode(drive) + "%00", std::string("%0D%0Acdda%3A%2F%2F")}) {
        // Only drive and data_only are scanned, so the query can match only those two exact paths.
        answer page = ask("/cdda?" + query, {drive, data_only});
        EXPECT_EQ(page.status, 200) << query;
        EXPECT_TRUE(holds(page.body, no_cd_page)) << query << "\n" << page.body;
    }
    // No query, even one with injected lines, may write a playlist or send a tools command.
    EXPECT_EQ(playlist(), "");
    EXPECT_TRUE(tools_commands().empty());
}

TEST_F(CddaRequests, OnlyDiscWithItsAlbumShowsTheAlbumWhileItStarts) {
    std::string data_only = disc_in("donnees", {{"0:02:00", false}});
    std::string drive = audio_disc("cd");
    test::serve_cd_albums(cddb, {{id_of(drive), "Les <Frères> & \"Jacques\" / L'été", {"Un", "Deux", "Trois"}}});
    // The second pass must find the album without a database request, as the final count of 2
    // shows.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time == 0 ? "from the CD database" : "from the cache");
        tools.clear_requests();
        answer page = ask("/cdda", {data_only, drive});
        EXPECT_EQ(page.status, 200);
        // The album text is HTML-escaped. The refresh sends the box to /play.html after 5 seconds,
        // which is why no set_page command follows.
        EXPECT_TRUE(holds(page.body, "<meta http-equiv=\"refresh\" content=\"5;url=/play.html\">\n"
                                     "<p align=center>Les &lt;Frères&gt; &amp; &quot;Jacques&quot; / L'été</p>"
                                     "<p align=center>Appuyer sur <a href=/skin/playlist.tpl focused>Guide</a> "
                                     "pour accéder à la liste des chansons</p>"))
            << page.body;
        EXPECT_EQ(playlist(), "#EXTM3U\r\n" + track_lines(drive, 1) + track_lines(drive, 2) + track_lines(drive, 3));
        // The box goes on to the play page by itself.
        EXPECT_EQ(tools_commands(), (std::vector<std::string>{"/tools/put_skin_background",
                                                              "/tools/run_playlist?" + get_playlist_path()}));
    }
    EXPECT_EQ(cddb.request_count(), 2u) << "the master's site list, then the gateway; then the cache";
}

TEST_F(CddaRequests, OnlyDiscWithoutAlbumPlaysAtOnce) {
    std::string drive = audio_disc("cd");
    // Any path under /cdda with no query is answered as a plain scan. A single audio disc with no
    // album plays at once.
    answer page = ask("/cdda/anything", {drive});
    EXPECT_TRUE(holds(page.body, "<title>Quillstream - Lecture</title>")) << page.body;
    EXPECT_EQ(playlist(), "#EXTM3U\r\n" + track_lines(drive, 1) + track_lines(drive, 2) + track_lines(drive, 3));
    EXPECT_EQ(tools_commands().back(), "/tools/set_page?play");
}

TEST_F(CddaRequests, SeveralDiscsAreOfferedByDriveNameAndAlbumOrNothing) {
    std::string first = audio_disc("Mes <CD> & \"x\"");
    std::string second = disc_in("deux", {{"0:02:00"}, {"0:30:00"}});
    test::serve_cd_albums(cddb, {{id_of(second), "Artiste / <Album>", {"Un", "Deux"}}});
    // A drive with a volume mounted from it is named as the drive list names
    // that volume; the other by its device.
    answer page = ask("/cdda", {first, second},
                      {{"/", "/dev/sda1", "ext4", ""}, {"/media/cd <2>/", second, "iso9660", ""}});
    EXPECT_EQ(page.status, 200);
    // Each link's query is the URL-encoded drive path. A disc with no album shows nothing after "]
    // ".
    EXPECT_TRUE(holds(page.body, "<p align=center>Plusieurs CD Audio ont été trouvés, sélectionnez<br>"
                                 "celui que vous désirez écouter.</p>"
                                 "<p align=center><a href=/cdda?" + url_encode(first) + ">[" + html_escape(first) +
                                     "] </a></p>"
                                 "<p align=center><a href=/cdda?" + url_encode(second) +
                                     ">[cd &lt;2&gt;] Artiste / &lt;Album&gt;</a></p>"))
        << page.body;
    EXPECT_EQ(playlist(), "") << "nothing plays before the choice";
    EXPECT_TRUE(tools_commands().empty());

    // Each link plays its disc.
    page = ask("/cdda?" + url_encode(second), {first, second});
    EXPECT_TRUE(holds(page.body, "<title>Quillstream - Lecture</title>"));
    EXPECT_EQ(playlist(), "#EXTM3U\r\n" + track_lines(second, 1) + track_lines(second, 2));
}

TEST_F(CddaRequests, NoAudioCdInAnyDriveSaysSo) {
    std::string data_only = disc_in("donnees", {{"0:02:00", false}});
    // Covers an empty drive list, and a list of a data-only disc, a missing CUE file and
    // /dev/null: none has audio, so each gets the no-CD page.
    for (const auto& drives : {std::vector<std::string>{}, {data_only, dir.path("absent.cue"), "/dev/null"}}) {
        answer page = ask("/cdda", drives);
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(holds(page.body, no_cd_page)) << page.body;
    }
    EXPECT_TRUE(tools_commands().empty());
}

TEST_F(CddaRequests, SilentMainProgramLeavesThePlayToThisLibrary) {
    tools.set_fallback(fake_response::dropped());
    std::string drive = audio_disc("cd");
    answer page = ask("/cdda?" + url_encode(drive), {drive});
    EXPECT_TRUE(holds(page.body, "<title>Quillstream - Lecture</title>"));
    EXPECT_TRUE(vlc_closed_then_given_the_playlist());
}

// The library's own exports, loaded as the host loads them.
TEST(AudiodiscPlugin, ExportsItsTable) {
    // QS_AUDIODISC_PLUGIN is the path of the built plug-in library.
    test::loaded_library library(QS_AUDIODISC_PLUGIN);
    ASSERT_TRUE(library.loaded()) << library.error();
    EXPECT_EQ(library.function<plugin_api::get_sdk_version_fn>("get_sdk_version")(), 1);
    EXPECT_STREQ(library.function<plugin_api::get_handler_path_fn>("get_handler_path")(), "/cdda");
    auto extension = library.function<plugin_api::get_handled_item_fn>("get_handled_extension");
    // Indices 0 to 2 all give null: the plug-in claims no file extension.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(extension(i), nullptr);
    EXPECT_STREQ(library.function<plugin_api::get_file_icon_fn>("get_file_icon")("Track01.cda"),
                 "$skin/images/dvd-small.gif");
    EXPECT_TRUE(library.exports("handle_request"));
    // The plug-in serves requests under /cdda, is left out of the extras list, and renders no
    // content tags.
    EXPECT_TRUE(library.exports("do_not_list_in_extras"));
    EXPECT_FALSE(library.exports("handle_content"));
}

}  // namespace
}  // namespace qs::audiodisc
