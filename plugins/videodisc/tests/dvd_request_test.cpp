// /dvd requests answered by the plug-in's handler in this process, with the
// default skin, a stand-in for the main program's /tools page and a fake VLC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dvd_request.h"
#include "platform/disc_address.h"
#include "playback/playlist.h"
#include "plugin_api.h"
#include "server/http_request.h"
#include "support/dvd_maker.h"
#include "support/fake_http_server.h"
#include "support/loaded_library.h"
#include "support/page_engine_folder.h"
#include "support/plugin_play_folder.h"
#include "support/temp_folder.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/url.h"

namespace qs::videodisc {
namespace {

namespace fs = std::filesystem;
using test::fake_http_server;
using test::fake_response;
using test::shared_test_dvd;

struct answer {
    int status = -1;
    std::string body;
};

// A path= value as the page's form sends it: encoded by the page, then by
// the browser.
std::string form_value(const std::string& path) { return url_encode_set(url_encode(path), url_unsafe_chars); }

class DvdRequests : public ::testing::Test, protected test::plugin_play_folder {
protected:
    answer ask(const std::string& uri, const std::vector<drive_info>& drives = {}) {
        test::page_answer page = test::request_page_from(
            [&](http_request& request) { handle_dvd_request(request, drives); }, uri);
        return {page.status, page.body()};
    }
};

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(DvdRequests, DvdPageShowsTheDiscsStreamsAndTitleSets) {
    const std::string& video_ts = shared_test_dvd().video_ts;
    answer page = ask("/dvd?" + url_encode(video_ts));
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_TRUE(holds(page.body, "<title>Quillstream - DVD</title>"));
    EXPECT_TRUE(holds(page.body, "<input type=radio name=lang checked value=0>Français 2.0 MPEG1</input><br>"))
        << page.body;
    EXPECT_FALSE(holds(page.body, "name=lang  value=1")) << "the stream without a language is not offered";
    EXPECT_TRUE(holds(page.body, "<input type=radio name=sub checked value=-1>Aucun</input><br>"
                                 "<input type=radio name=sub  value=0>Anglais</input><br>"));
    EXPECT_TRUE(holds(page.body, "<input type=hidden name=path value=" + url_encode(video_ts) + "><br>"
                                 "<input type=hidden name=vts value=1><br>"
                                 "<input type=submit value=Lecture><br>"));
    EXPECT_TRUE(holds(page.body, "1&nbsp;<a href=/dvd?path=" + url_encode(url_encode(video_ts)) +
                                     "&vts=2 tvid=2>2</a>&nbsp;"));
    EXPECT_FALSE(holds(page.body, "<content")) << "every tag is filled";
}

TEST_F(DvdRequests, ImagePageIsTitledByItsVolumeLabelAndProvider) {
    std::string image = dir.path("Mon film.iso");
    test::make_disc_image(shared_test_dvd().folder, image, "MON_FILM");
    answer page = ask("/dvd?" + url_encode(image));
    EXPECT_TRUE(holds(page.body, ">DVD : Mon Film (Dvdauthor 0.7.2)</td>")) << page.body;
}

// A disc image is opened as an image, a file of a DVD folder through its
// folder: libdvdread is given no other folder to complain about.
TEST_F(DvdRequests, ImagesAndDvdFilesOpenWithoutDvdWarnings) {
    std::string image = dir.make_dir("Films") + "/Mon film.iso";
    test::make_disc_image(shared_test_dvd().folder, image, "MON_FILM");
    open_log("Quillstream.log", false);
    for (const std::string& path : {image, shared_test_dvd().video_ts + "/VTS_01_1.VOB"}) {
        answer page = ask("/dvd?path=" + form_value(path));
        EXPECT_TRUE(holds(page.body, "<input type=submit value=Lecture>")) << path << page.body;
    }
    close_log();
    std::string log = test::temp_folder::read(dir.path("Quillstream.log"));
    EXPECT_FALSE(holds(log, "DVD:")) << log;
}

TEST_F(DvdRequests, TitleSetComesFromTheQueryOrTheSettingWithinTheDisc) {
    std::string path = "/dvd?path=" + form_value(shared_test_dvd().video_ts) + "&vts=";
    struct { std::string vts; int shown; } cases[] = {{"0", 1}, {"2", 2}, {"9", 2}, {"abc", 1}, {"", 1}};
    for (const auto& c : cases) {
        answer page = ask(path + c.vts);
        EXPECT_TRUE(holds(page.body, "<input type=hidden name=vts value=" + std::to_string(c.shown) + ">"))
            << "vts=" << c.vts;
    }
    // Title set 2 speaks English only: nothing matches the preferred French.
    answer second = ask(path + "2");
    EXPECT_TRUE(holds(second.body, "<input type=radio name=lang  value=0>Anglais 2.0 MPEG1</input>"));
    EXPECT_TRUE(holds(second.body, "<a href=/dvd?path=" + url_encode(url_encode(shared_test_dvd().video_ts)) +
                                       "&vts=1 tvid=1>1</a>&nbsp;2&nbsp;"));
    write_setting(settings_file, "DVD", "VTS", "2");
    EXPECT_TRUE(holds(ask("/dvd?" + url_encode(shared_test_dvd().video_ts)).body,
                      "<input type=hidden name=vts value=2>"));
}

TEST_F(DvdRequests, FileInsideADvdFolderOpensThatFolder) {
    const std::string& video_ts = shared_test_dvd().video_ts;
    answer page = ask("/dvd?path=" + form_value(video_ts + "/VTS_01_1.VOB"));
    EXPECT_TRUE(holds(page.body, "<input type=hidden name=path value=" + url_encode(video_ts) + ">")) << page.body;
    // A folder browser link to the folder itself ends with '/'.
    page = ask("/dvd?" + url_encode(video_ts + "/"));
    EXPECT_TRUE(holds(page.body, "<input type=hidden name=path value=" + url_encode(video_ts) + ">"));
    EXPECT_TRUE(playlist().empty()) << "nothing played";
}

TEST_F(DvdRequests, FolderThatIsNoDvdSaysSo) {
    answer page = ask("/dvd?" + url_encode(dir.make_dir("Vacances")));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(holds(page.body, "<p align=center>Ceci ne semble pas être un DVD valide.</p>"
                                 "<p align=center><a focused href=/dvd>Retour</a></p>"))
        << page.body;
    EXPECT_TRUE(tools_commands().empty());
}

// Each play writes the playlist, has the main program play it and shows the
// playback page. The streams go to VLC by the ids VLC gives them, which
// follow neither the disc's numbers nor its order.
TEST_F(DvdRequests, PlayWritesThePlaylistForTheChosenStreams) {
    const std::string& video_ts = shared_test_dvd().video_ts;
    const std::string& languages = test::shared_language_dvd().video_ts;
    // With the optical output, the streams go to the box as they are.
    const std::string as_they_are = "#EXTVLCOPT:sout=#transcode:std\r\n";
    const std::string audio = as_they_are + "#EXTVLCOPT:sout-transcode-ab=256\r\n"
                              "#EXTVLCOPT:sout-transcode-acodec=mpga\r\n#EXTVLCOPT:sout-transcode-channels=2\r\n";
    const std::string video = "#EXTVLCOPT:sout=#transcode{scale=1,soverlay}:duplicate{dst=std{mux=ts}}\r\n"
                              "#EXTVLCOPT:sout-transcode-soverlay\r\n#EXTVLCOPT:sout-transcode-vb=4800\r\n"
                              "#EXTVLCOPT:sout-transcode-vcodec=mp2v\r\n#EXTVLCOPT:sout-transcode-vt=1000000\r\n";
    const std::string only = "#EXTVLCOPT:no-sout-all\r\n";
    auto audio_id = [](int id) { return "#EXTVLCOPT:audio-track-id=" + std::to_string(id) + "\r\n"; };
    auto disc = [&](const std::string& path, int title) { return make_dvd_address(path, title) + "\r\n"; };
    struct {
        const char* optical;
        std::string path, query;
        std::string lines;
    } cases[] = {
        {"1", video_ts, "&vts=2&action=play", "#EXTM3U\r\n" + as_they_are + only + audio_id(1) + disc(video_ts, 3)},
        // A subtitle stream the title does not carry: the picture is still
        // made ready for one.
        {"0", video_ts, "&vts=1&action=play&lang=1&sub=0",
         "#EXTM3U\r\n" + audio + video + only + audio_id(2) + disc(video_ts, 1)},
        {"0", video_ts, "&action=play&sub=-1", "#EXTM3U\r\n" + audio + only + audio_id(1) + disc(video_ts, 1)},
        {"1", languages, "&action=play&lang=0", "#EXTM3U\r\n" + as_they_are + only + audio_id(5) + disc(languages, 1)},
        {"1", languages, "&action=play&lang=2&sub=1",
         "#EXTM3U\r\n" + as_they_are + video + only + audio_id(1) + "#EXTVLCOPT:sub-track-id=3\r\n" + disc(languages, 1)},
        // Stream numbers are whole numbers from 0; anything else is the default.
        {"1", video_ts, "&action=play&lang=" + url_encode("0\r\n#EXTVLCOPT:x") + "&sub=two",
         "#EXTM3U\r\n" + as_they_are + only + audio_id(1) + disc(video_ts, 1)},
        {"1", video_ts, "&action=play&lang=-3&sub=%2B1", "#EXTM3U\r\n" + as_they_are + only + audio_id(1) + disc(video_ts, 1)},
        // A stream the disc does not have: VLC chooses.
        {"1", video_ts, "&action=play&lang=7", "#EXTM3U\r\n" + as_they_are + only + disc(video_ts, 1)},
        // A title set beyond the disc plays its last.
        {"1", video_ts, "&vts=7&action=play", "#EXTM3U\r\n" + as_they_are + only + audio_id(1) + disc(video_ts, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        tools.clear_requests();
        write_setting(settings_file, "Settings", "OpticalOutput", c.optical);
        answer page = ask("/dvd?path=" + form_value(c.path) + c.query);
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(holds(page.body, "<title>Quillstream - Lecture</title>")) << page.body;
        EXPECT_EQ(playlist(), c.lines);
        EXPECT_EQ(tools_commands(), (std::vector<std::string>{"/tools/run_playlist?" + get_playlist_path(),
                                                              "/tools/set_page?play"}));
    }
    // The plug-in only reads whether VLC stopped on the disc at once.
    for (const auto& request : vlc.requests())
        EXPECT_EQ(request.target, "/status.html") << "the main program plays it";
}

TEST_F(DvdRequests, EmptyQueryPlaysTheDefaultDriveAtTheDefaultTitleSet) {
    write_setting(settings_file, "Settings", "OpticalOutput", "1");
    answer page = ask("/dvd?");
    EXPECT_TRUE(holds(page.body, "<title>Quillstream - Lecture</title>"));
    EXPECT_TRUE(playlist().ends_with("\r\ndvdsimple://#1\r\n")) << playlist();
    write_setting(settings_file, "DVD", "VTS", "3");
    ask("/dvd?");
    EXPECT_TRUE(playlist().ends_with("\r\ndvdsimple://#3\r\n")) << playlist();
}

// A DVD address could not open a file that is neither a disc image nor in a
// DVD folder: it plays as the file it is.
TEST_F(DvdRequests, FileThatIsNoDvdPlaysAsItself) {
    std::string clip = dir.write("Films/100%41 clip.vob", "not a disc");
    answer page = ask("/dvd?path=" + form_value(clip));
    EXPECT_TRUE(holds(page.body, "<title>Quillstream - Lecture</title>"));
    EXPECT_TRUE(playlist().ends_with("\r\n" + clip + "\r\n")) << playlist();
    EXPECT_FALSE(holds(playlist(), "track")) << "a file's streams are not a disc's";
}

// Query text never becomes a playlist line of its own: a path with a line
// break is named on a page that says why, one with a NUL is a bad request.
TEST_F(DvdRequests, PathWithALineBreakOrNulIsRefused) {
    const struct {
        std::string uri;
        int status;
        std::string said;
    } cases[] = {
        {"/dvd?path=" + form_value("/tmp/a\n#EXTVLCOPT:x/VIDEO_TS") + "&action=play", 200,
         "« VIDEO_TS »</div>\n<p>ne peut pas être lu : le chemin de son dossier contient un retour à la ligne"},
        {"/dvd?path=" + form_value("/tmp/a\r/VIDEO_TS"), 200, "« VIDEO_TS »</div>\n<p>ne peut pas être lu"},
        {"/dvd?/tmp/a%0D%0Ab", 200, "« a\\x0D\\x0Ab »</div>\n<p>ne peut pas être lu : son nom contient"},
        {"/dvd?/tmp/a%00b", 400, ""},
    };
    for (const auto& c : cases) {
        answer page = ask(c.uri);
        EXPECT_EQ(page.status, c.status) << c.uri;
        EXPECT_TRUE(holds(page.body, c.said)) << page.body;
    }
    EXPECT_TRUE(playlist().empty());
    EXPECT_TRUE(tools_commands().empty());
}

TEST_F(DvdRequests, SilentMainProgramLeavesThePlayToThisLibrary) {
    tools.set_fallback(fake_response::dropped());
    write_setting(settings_file, "Settings", "OpticalOutput", "1");
    answer page = ask("/dvd?path=" + form_value(shared_test_dvd().video_ts) + "&action=play");
    EXPECT_TRUE(holds(page.body, "<title>Quillstream - Lecture</title>"));
    EXPECT_TRUE(vlc_closed_then_given_the_playlist());
}

// Roots of stand-in drives, each a folder of the test.
std::vector<drive_info> drives_in(test::temp_folder& dir,
                                  const std::vector<std::pair<std::string, std::string>>& found) {
    std::vector<drive_info> drives;
    for (const auto& [name, label] : found) drives.push_back({dir.make_dir("drives/" + name) + "/", "", "udf", label});
    return drives;
}

TEST_F(DvdRequests, DriveScanOpensTheOnlyDiscOrOffersEach) {
    std::vector<drive_info> drives = drives_in(dir, {{"sr0", ""}, {"hd", "<DATA>"}, {"sr1", "STAR_WARS"}});
    dir.symlink("drives/sr0/VIDEO_TS", shared_test_dvd().video_ts);
    answer page = ask("/dvd", drives);
    EXPECT_TRUE(holds(page.body, "<input type=hidden name=path value=" + url_encode(drives[0].root + "VIDEO_TS") +
                                     ">"))
        << "one disc: its page at once";

    dir.symlink("drives/sr1/video_ts", shared_test_dvd().video_ts);
    page = ask("/dvd", drives);
    EXPECT_TRUE(holds(page.body, "<p align=center>Plusieurs DVD ont été trouvés, sélectionnez<br>"
                                 "celui que vous désirez visionner.</p>"
                                 "<p align=center><a href=/dvd?" + url_encode(drives[0].root + "VIDEO_TS") + ">[" +
                                     drive_name(drives[0]) + "] </a></p>"
                                 "<p align=center><a href=/dvd?" + url_encode(drives[2].root + "video_ts") + ">[" +
                                     drive_name(drives[2]) + "] Star Wars</a></p>"))
        << page.body;
    // The links open the page they name.
    page = ask("/dvd?" + url_encode(drives[2].root + "video_ts"));
    EXPECT_TRUE(holds(page.body, "name=path value=" + url_encode(drives[2].root + "video_ts") + ">"));
}

TEST_F(DvdRequests, NoReadableDiscInAnyDriveSaysSo) {
    std::vector<drive_info> drives = drives_in(dir, {{"sr0", ""}, {"hd", ""}});
    dir.make_dir("drives/hd/Video_TS");  // a folder, but no DVD in it
    for (const auto& scan : {drives, std::vector<drive_info>{}}) {
        answer page = ask("/dvd", scan);
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(holds(page.body, "<p align=center>Pas de DVD trouvé</p>"
                                     "<p align=center><a focused href=/list?>Retour</a></p>"))
            << page.body;
    }
}

TEST_F(DvdRequests, DriveLabelsAreEscapedOnTheChoicePage) {
    std::vector<drive_info> drives = drives_in(dir, {{"a", "<b>\"x\""}, {"b", ""}});
    dir.symlink("drives/a/VIDEO_TS", shared_test_dvd().video_ts);
    dir.symlink("drives/b/VIDEO_TS", shared_test_dvd().video_ts);
    answer page = ask("/dvd", drives);
    EXPECT_TRUE(holds(page.body, "] &lt;b&gt;&quot;x&quot;</a></p>")) << page.body;
}

// The library's own exports, loaded as the host loads them.
TEST(VideodiscPlugin, ExportsItsTableAndNoDialogWithoutAQtApplication) {
    test::loaded_library library(QS_VIDEODISC_PLUGIN);
    ASSERT_TRUE(library.loaded()) << library.error();
    auto text = [&](const char* name) { return library.function<plugin_api::get_menu_title_fn>(name); };
    auto item = [&](const char* name) { return library.function<plugin_api::get_handled_item_fn>(name); };
    EXPECT_EQ(library.function<plugin_api::get_sdk_version_fn>("get_sdk_version")(), 1);
    EXPECT_STREQ(text("get_handler_path")(), "/dvd");
    EXPECT_STREQ(text("get_menu_title")(), "Lecture de DVD");
    const char* extensions[] = {".ifo", ".vob", ".bup", ".iso", nullptr};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(item("get_handled_extension")(i), extensions[i]) << i;
    EXPECT_STREQ(item("get_handled_filename")(0), "video_ts");
    EXPECT_EQ(item("get_handled_filename")(1), nullptr);
    EXPECT_STREQ(library.function<plugin_api::get_file_icon_fn>("get_file_icon")("x.iso"),
                 "$skin/images/dvd-small.gif");
    EXPECT_TRUE(library.exports("do_not_list_in_extras"));
    EXPECT_FALSE(library.exports("handle_content"));
    // This process has no Qt application: the menu item does nothing.
    library.function<plugin_api::show_config_fn>("show_config")();
}

}  // namespace
}  // namespace qs::videodisc
