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
    const int vlc_port = std::stoi(program.reserve_port());
    ASSERT_TRUE(program.start({{"QS_VLC_HTTP_PORT", std::to_string(vlc_port)},
                               {"QS_VLC_RC_PORT", program.reserve_port()},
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
    auto until = std::chrono::steady_clock::now() + 60s;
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
