// The one case on a real VLC: a disc played through this library's own VLC
// control (the main program does not answer) reaches VLC's output as MPEG
// audio, and VLC reports each track under an address that reads back as the
// disc and the track.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "cdda_request.h"
#include "platform/disc_address.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_play.h"
#include "playback/vlc_status.h"
#include "support/cd_image.h"
#include "support/page_engine_folder.h"
#include "support/run_tool.h"
#include "util/text.h"
#include "util/url.h"
#include "playback/real_vlc_fixture.h"

namespace qs::audiodisc {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class CddaOnRealVlc : public test::real_vlc_fixture {
protected:
    void SetUp() override {
        real_vlc_fixture::SetUp();
        if (IsSkipped()) return;
        setenv("QS_HTTP_PORT", program_port.text().c_str(), 1);
        fs::copy(fs::path(QS_SOURCE_DIR) / "skins", folder.path("skins"), fs::copy_options::recursive);
        // Streamed over HTTP as to the box: VLC then plays in real time.
        set("VLC", "Options", "--quiet --aout dummy --sout-standard-access=http --sout-standard-mux=ts "
                              "--sout-standard-dst=" + stream_host);
    }
    void TearDown() override {
        real_vlc_fixture::TearDown();
        unsetenv("QS_HTTP_PORT");
    }

    test::reserved_port program_port, stream_port;
    const std::string stream_host = "127.0.0.1:" + stream_port.text();
};

TEST_F(CddaOnRealVlc, DiscPlaysAsMpegAudioAndVlcNamesTheDriveAndTrackBack) {
    const std::string drive =
        test::make_cd_image(folder, "Mes CD #1 100%/disc", {{"0:02:00"}, {"0:22:00"}, {"0:42:00"}}, "1:02:00");

    test::page_answer page = test::request_page_from(
        [&](http_request& request) { handle_cdda_request(request, {drive}, {}); }, "/cdda?" + url_encode(drive));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body().find("<title>Quillstream - Lecture</title>"), std::string::npos);
    wait_vlc_start_threads();
    ASSERT_GT(vlc_process_id(), 0);

    std::string media, uri, state, length, time;
    for (auto until = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < until && (uri.empty() || length.empty());) {
        std::this_thread::sleep_for(100ms);
        read_vlc_status(media, uri, state, length, time);
    }
    disc_address playing;
    ASSERT_TRUE(parse_cd_address(uri, playing)) << uri;
    EXPECT_EQ(playing.path, drive);
    EXPECT_EQ(playing.title, 1);
    EXPECT_EQ(length, "20") << "the first track alone, not the whole disc";

    std::string streams;
    for (auto until = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < until && streams.empty();) {
        streams = test::run_for_output({"timeout", "10", "ffprobe", "-v", "error", "-show_entries",
                                        "stream=codec_name", "-of", "csv=p=0", "http://" + stream_host + "/"});
        if (streams.empty()) std::this_thread::sleep_for(200ms);
    }
    // A TS names its streams once in its program and once more on their own.
    std::set<std::string> codecs;
    std::istringstream lines(streams);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) codecs.insert(line);
    EXPECT_EQ(codecs, std::set<std::string>{"mp2"}) << "MPEG audio only: " << streams;

    std::string listed = fetch_vlc_playlist();
    for (int track = 1; track <= 3; ++track)
        EXPECT_NE(listed.find("<uri>" + make_cd_address(drive, track) + "</uri>\n"), std::string::npos) << listed;
}

}  // namespace
}  // namespace qs::audiodisc
