// DVDs through the whole program: the folder browser links DVD folders and
// images to /dvd, and on a real VLC a title set chosen on the DVD page plays
// as MPEG-2 under an address that reads back as the disc.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/disc_address.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_status.h"
#include "support/dvd_maker.h"
#include "support/fake_http_server.h"
#include "support/run_tool.h"
#include "support/staged_program.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(DvdProgram, FolderBrowserLinksDvdFoldersAndImagesToTheDvdPage) {
    fake_http_server vlc;
    staged_program program;
    std::string films = program.folder.make_dir("Films");
    program.folder.symlink("Films/Mon film", shared_test_dvd().folder);
    make_disc_image(shared_test_dvd().folder, films + "/Autre film.iso", "AUTRE_FILM");
    ASSERT_TRUE(program.start_with_fake_vlc(vlc.port()));

    http_answer list = program.get("/list?path=" + url_encode(films + "/Mon film/"));
    const std::string icon = "/skins/default/images/dvd-small.gif";
    EXPECT_TRUE(holds(list.body, "<img width=24 height=24 src=" + icon + "></td><td><a href=\"/dvd?" + url_encode(films + "/Mon film/VIDEO_TS/") +
                                     "\">VIDEO_TS/</a>"))
        << list.body;
    EXPECT_EQ(program.get(icon).status, 200);

    list = program.get("/list?path=" + url_encode(films + "/"));
    std::string image_link = "/dvd?" + url_encode(films + "/Autre film.iso");
    EXPECT_TRUE(holds(list.body, "href=\"" + image_link + "\">Autre film.iso</a>")) << list.body;
    http_answer page = program.get(image_link);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(holds(page.body, "DVD : Autre Film (Dvdauthor 0.7.2)")) << page.body;
}

// A proxy in the environment (common on company networks) that never
// answers: the DVD plug-in's call to our /tools page and the program's calls
// to VLC went through it, and each waited out its time-out.
TEST(DvdProgram, PlayReachesVlcWithoutAProxyOfTheEnvironment) {
    fake_http_server black_hole;
    black_hole.set_fallback(fake_response(200, "").after(1h));
    fake_http_server vlc;
    vlc.on("/position.html", fake_response(200, "<first>4</first><current>4</current><last>4</last>"));
    vlc.set_fallback(fake_response(200, "<status/>"));
    staged_program program;
    const std::string proxy = "http://127.0.0.1:" + std::to_string(black_hole.port());
    ASSERT_TRUE(program.start_with_fake_vlc(
        vlc.port(), {{"http_proxy", proxy}, {"ALL_PROXY", proxy}, {"no_proxy", ""}, {"TMPDIR", program.folder.make_dir("tmp")}}));

    const std::string& video_ts = shared_test_dvd().video_ts;
    http_answer played = program.get("/dvd?lang=0&sub=-1&action=play&path=" +
                                     url_encode_set(url_encode(video_ts), url_unsafe_chars) + "&vts=1");
    EXPECT_EQ(played.status, 200);
    EXPECT_TRUE(holds(played.body, "<title>Quillstream - Lecture</title>"));
    bool added = false;
    for (const auto& r : vlc.requests()) added = added || r.query().rfind("control=add&mrl=", 0) == 0;
    EXPECT_TRUE(added) << "VLC never got the playlist";
    EXPECT_EQ(black_hole.connection_count(), 0);
}

// The one case on a real VLC: the DVD page's form, as the box sends it,
// plays title set 1 through the main program.
TEST(DvdProgram, PlayFromTheDvdPageReachesVlcsOutputAsMpeg2) {
    if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses root: run as user quillstream (scripts/test.sh does)";
    if (!fs::exists("/usr/bin/vlc")) GTEST_SKIP() << "no VLC";
    staged_program program;
    const std::string& video_ts = shared_test_dvd().video_ts;
    const std::string output = program.folder.path("out.mpg");
    program.folder.write("Quillstream.xml",
                         "<Quillstream><Appearance><Background>0</Background></Appearance>"
                         "<Settings><CloseVLCOnQuit>1</CloseVLCOnQuit><OpticalOutput>0</OpticalOutput></Settings>"
                         "<VLC><Path>/usr/bin/vlc</Path><Visible>0</Visible>"
                         "<Options>--quiet --no-video-title-show --aout dummy --sout-standard-access=file "
                         "--sout-standard-mux=ps --sout-standard-dst=" + output + "</Options></VLC></Quillstream>");
    int vlc_port = unused_tcp_port();
    ASSERT_TRUE(program.start({{"QS_VLC_HTTP_PORT", std::to_string(vlc_port)},
                               {"TMPDIR", program.folder.make_dir("tmp")}}));
    // VLC's own pages, read as this program reads them (its settings hold
    // VLC's password).
    auto in_program_folder = [&](const std::function<void()>& action) {
        auto previous = fs::current_path();
        fs::current_path(program.folder.path());
        setenv("QS_VLC_HTTP_PORT", std::to_string(vlc_port).c_str(), 1);
        action();
        fs::current_path(previous);
    };
    // Whatever happens, VLC goes with the test.
    struct vlc_stopper {
        std::function<void(const std::function<void()>&)> in_folder;
        ~vlc_stopper() { in_folder([] { run_vlc_command_http("shutdown"); }); }
    } stopper{in_program_folder};

    http_answer page = program.get("/dvd?" + url_encode(video_ts));
    ASSERT_TRUE(holds(page.body, "name=path value=" + url_encode(video_ts) + ">")) << page.body;
    // The form's fields, encoded once more by the browser.
    http_answer played = program.get("/dvd?lang=0&sub=-1&action=play&path=" +
                                      url_encode_set(url_encode(video_ts), url_unsafe_chars) + "&vts=1");
    EXPECT_EQ(played.status, 200);
    EXPECT_TRUE(holds(played.body, "<title>Quillstream - Lecture</title>"));

    std::string streams;
    auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until && !holds(streams, "mpeg2video")) {
        std::this_thread::sleep_for(300ms);
        streams = run_for_output({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                                  output});
    }
    EXPECT_TRUE(holds(streams, "mpeg2video")) << streams;
    EXPECT_TRUE(holds(streams, "\nmp2")) << "MPEG audio: " << streams;

    // The address VLC reports for the item reads back as the disc and title.
    std::string playlist;
    in_program_folder([&] { playlist = fetch_vlc_playlist(); });
    disc_address address;
    ASSERT_TRUE(parse_dvd_address(text_between(playlist, "<uri>", "</uri>"), address)) << playlist;
    EXPECT_EQ(address.path, video_ts);
    EXPECT_EQ(address.title, 1);
}

}  // namespace
}  // namespace qs::test
