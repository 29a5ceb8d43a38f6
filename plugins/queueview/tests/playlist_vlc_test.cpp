// The Playlist tag against a real VLC holding a few items: two sound files
// of our playlist (one playing), a CD track of a disc image that VLC lists
// without playing it, and a file whose name holds a line feed.
#include <gtest/gtest.h>

#include <filesystem>

#include "disc_toc.h"
#include "platform/child_process.h"
#include "platform/disc_address.h"
#include "playback/playlist.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_play.h"
#include "playback/vlc_status.h"
#include "playlist_tag.h"
#include "support/cd_database.h"
#include "support/cd_image.h"
#include "support/eventually.h"
#include "util/text.h"
#include "util/url.h"
#include "playback/real_vlc_fixture.h"

namespace qs::queueview {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class PlaylistOnRealVlc : public test::real_vlc_fixture {
protected:
    // A minute of a tone, made with ffmpeg: the first still plays when the
    // test's longest wait ends.
    std::string make_sound(const std::string& name) {
        std::string path = folder.path(name);
        fs::create_directories(fs::path(path).parent_path());
        pid_t pid = spawn_process("/usr/bin/ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                      "sine=frequency=440", "-t", "60", "-c:a", "mp2", path});
        EXPECT_EQ(wait_process(pid), 0) << "ffmpeg could not make " << name;
        return path;
    }
};

TEST_F(PlaylistOnRealVlc, ListsWhatVlcHoldsWithTheCdTrackNamedAndThePlayingItemFocused) {
    const std::string one = make_sound("sons/Un <1> & \"x\".mp2"), two = make_sound("sons/deux.mp2");
    const std::string two_lines = make_sound("sons/deux\nlignes.mp2");
    const std::string drive = test::make_cd_image(folder, "cd/disc", {{"0:02:00"}, {"0:22:00"}, {"0:42:00"}},
                                                  "1:02:00");
    disc_id id = 0;
    ASSERT_TRUE(get_disc_id(id, drive));
    test::fake_http_server cddb;
    test::serve_cd_albums(cddb, {{id, "Artiste / Album", {"Premier", "Deuxième", "Troisième <3>"}}});

    // Our own playlist, as the playlist builder and the audio CD plug-in
    // write their items.
    playlist_block cd_track{"CD Audio", {}, make_cd_address(drive, 3)};
    cd_track.add_option(vlc_option_of(make_cd_track_option(3)));
    write_playlist({{"0,Un <1> & \"x\"", {}, one}, {"0,deux", {}, two}, cd_track});
    play_mrl(get_playlist_path());
    wait_vlc_start_threads();
    ASSERT_GT(vlc_process_id(), 0);
    ASSERT_TRUE(run_vlc_command_http("add&mrl=" + url_encode(two_lines)));

    // The tag's text for VLC's playlist page and the item VLC plays.
    auto expected_html = [](const std::vector<std::string>& ids) {
        auto line = [&](int n, const std::string& focus, const std::string& name) {
            return "&nbsp;&nbsp;" + std::to_string(n) + ". <a href=\"/tools/play_item?item=" + ids[n - 1] +
                   "&backurl=/skin/playlist.tpl\" tvid=" + std::to_string(n) + focus + ">" + name + "</a><br>\n";
        };
        return "<p>Playlist<br>&nbsp;</p>" + line(1, " focused", "Un &lt;1&gt; &amp; &quot;x&quot;") +
               line(2, "", "deux") + line(3, "", "Troisième &lt;3&gt;") + line(4, "", "deux\\x0Alignes.mp2");
    };
    // VLC names an item by its file until it has read it, and plays before
    // it has read them all: the tag is read again until VLC's titles show.
    std::string current, page, html;
    std::vector<std::string> ids;
    test::eventually(
        [&] {
            current = text_between(fetch_vlc_position(), "<current>", "</current>");
            page = fetch_vlc_playlist();
            ids.clear();
            for (size_t at = 0; (at = page.find("<id>", at)) != std::string::npos; at += 4)
                ids.push_back(text_between(page.substr(at), "<id>", "</id>"));
            if (current.empty() || ids.size() != 4) return false;
            html = render_playlist_tag("<content Type=\"Playlist\" BackUrl=\"/skin/playlist.tpl\">");
            return html == expected_html(ids);
        },
        test::wait_limit, 100ms);
    ASSERT_FALSE(current.empty()) << "VLC never played";
    ASSERT_EQ(ids.size(), 4u) << page;
    EXPECT_EQ(ids[0], current) << "the first item plays";
    EXPECT_EQ(html, expected_html(ids));
}

}  // namespace
}  // namespace qs::queueview
