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
#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/media_measures.h"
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
    EXPECT_TRUE(holds(list.body, "<img width=24 height=24 src='" + icon + "'></td><td><a href=\"/dvd?" + url_encode(films + "/Mon film/VIDEO_TS/") +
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

// The plug-in asks the program to play through /tools, which a box may not:
// the program obeys the plug-in (no fallback closing VLC) and refuses the box.
TEST(DvdProgram, PlayGoesThroughToolsThatAnswerThePlugInAndRefuseTheBox) {
    fake_http_server vlc;
    vlc.on("/position.html", fake_response(200, "<first>4</first><current>4</current><last>4</last>"));
    vlc.set_fallback(fake_response(200, ""));
    staged_program program;
    ASSERT_TRUE(program.start_with_fake_vlc(vlc.port(), {{"TMPDIR", program.folder.make_dir("tmp")}}));
    // In the program's private temporary folder.
    const std::string playlist =
        program.folder.path("tmp/quillstream-" + std::to_string(::getuid()) + "/server-" +
                            std::to_string(program.port()) + "/quillstream.m3u");
    auto commands = [&vlc] {
        std::vector<std::string> out;
        for (const auto& r : vlc.requests())
            if (r.path() == "/control.html") out.push_back(r.query());
        return out;
    };

    for (const std::string& box : {"/tools/run_playlist?" + playlist, std::string("/tools/set_page?status"),
                                  std::string("/tools/put_skin_background")})
        EXPECT_EQ(program.get(box, "/skin/home.tpl").status, 403) << box;
    EXPECT_TRUE(commands().empty());

    http_answer played = program.get("/dvd?lang=0&sub=-1&action=play&path=" +
                                     url_encode_set(url_encode(shared_test_dvd().video_ts), url_unsafe_chars) + "&vts=1");
    EXPECT_EQ(played.status, 200);
    EXPECT_TRUE(holds(played.body, "<title>Quillstream - Lecture</title>"));
    EXPECT_EQ(commands(), (std::vector<std::string>{"control=empty", "control=add&mrl=" + url_encode_component(playlist),
                                                   "control=play&item=4"}));
    // Each call's line is written once its answer is sent: the plug-in may
    // have its answer before the line is there.
    const auto logged = [&program](const std::string& line) {
        return eventually([&] { return holds(temp_folder::read(program.folder.path("Quillstream.log")), line); });
    };
    EXPECT_TRUE(logged("Réponse avec code 200 : [127.0.0.1] [GET /tools/run_playlist?" + playlist + " HTTP/1.1]"));
    EXPECT_TRUE(logged("Réponse avec code 404 : [127.0.0.1] [GET /tools/set_page?play HTTP/1.1]"))
        << temp_folder::read(program.folder.path("Quillstream.log"));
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

// The program with a real VLC that writes what it streams into a file.
class DvdOnVlc : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() == 0) GTEST_SKIP() << "VLC refuses root: run as user quillstream (scripts/test.sh does)";
        if (!fs::exists("/usr/bin/vlc")) GTEST_SKIP() << "no VLC";
        program.folder.write("Quillstream.xml",
                             "<Quillstream><Appearance><Background>0</Background></Appearance>"
                             "<Settings><CloseVLCOnQuit>1</CloseVLCOnQuit><OpticalOutput>0</OpticalOutput></Settings>"
                             "<VLC><Path>/usr/bin/vlc</Path><Visible>0</Visible>"
                             "<Options>--quiet --no-video-title-show --aout dummy --sout-standard-access=file "
                             "--sout-standard-mux=ps --sout-standard-dst=" + output + "</Options></VLC></Quillstream>");
        vlc_port = std::stoi(program.reserve_port());
        ASSERT_TRUE(program.start({{"QS_VLC_HTTP_PORT", std::to_string(vlc_port)},
                                   {"TMPDIR", program.folder.make_dir("tmp")}}));
    }

    // Whatever happens, VLC goes with the test.
    void TearDown() override {
        if (vlc_port != 0) in_program_folder([] { run_vlc_command_http("shutdown"); });
    }

    // VLC's own pages, read as this program reads them (its settings hold
    // VLC's password).
    void in_program_folder(const std::function<void()>& action) {
        auto previous = fs::current_path();
        fs::current_path(program.folder.path());
        setenv("QS_VLC_HTTP_PORT", std::to_string(vlc_port).c_str(), 1);
        action();
        fs::current_path(previous);
    }

    // Plays through the DVD page's form as the box sends it (the fields
    // encoded once more by the browser) and waits until VLC's output holds
    // a few seconds of sound.
    void play(const std::string& video_ts, const std::string& choice) {
        fs::remove(output);
        http_answer played = program.get("/dvd?action=play&path=" +
                                          url_encode_set(url_encode(video_ts), url_unsafe_chars) + "&vts=1" + choice);
        EXPECT_EQ(played.status, 200);
        EXPECT_TRUE(holds(played.body, "<title>Quillstream - Lecture</title>"));
        auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until && tone_of(output, 4) < 0)
            std::this_thread::sleep_for(300ms);
    }

    staged_program program;
    const std::string output = program.folder.path("out.mpg");
    int vlc_port = 0;
};

// The DVD page's form plays title set 1 through the main program.
TEST_F(DvdOnVlc, PlayFromTheDvdPageReachesVlcsOutputAsMpeg2) {
    const std::string& video_ts = shared_test_dvd().video_ts;
    http_answer page = program.get("/dvd?" + url_encode(video_ts));
    ASSERT_TRUE(holds(page.body, "name=path value=" + url_encode(video_ts) + ">")) << page.body;
    play(video_ts, "&lang=0&sub=-1");
    std::string streams = run_for_output({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of",
                                          "csv=p=0", output});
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

// Each language picked on the page is the one heard, and the only sound in
// the stream; the subtitles picked are the ones burnt into the picture. VLC
// numbers this disc's streams in neither its numbers nor its order.
TEST_F(DvdOnVlc, StreamCarriesOnlyTheLanguageAndSubtitlesPicked) {
    const std::string& video_ts = test::shared_language_dvd().video_ts;
    struct {
        int lang, sub;
        bool left_box, right_box;
    } cases[] = {{0, -1, false, false}, {1, 0, true, false}, {2, 1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("lang=" + std::to_string(c.lang) + " sub=" + std::to_string(c.sub));
        play(video_ts, "&lang=" + std::to_string(c.lang) + "&sub=" + std::to_string(c.sub));
        const double expected = language_dvd_tones[c.lang];
        EXPECT_NEAR(tone_of(output, 4), expected, expected * 0.03);
        EXPECT_EQ(stream_count(output, "audio"), 1);
        // The boxes: white on black from 0.5 s on.
        EXPECT_EQ(brightness_of(output, 3, 60, 250, 180, 310) > 128, c.left_box);
        EXPECT_EQ(brightness_of(output, 3, 540, 250, 660, 310) > 128, c.right_box);
    }
}

}  // namespace
}  // namespace qs::test
