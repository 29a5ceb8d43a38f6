#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>

#include "playback/playlist.h"
#include "playback/vlc_items.h"
#include "playback/vlc_start_items.h"

namespace qs {
namespace {

using words = std::vector<std::string>;

// A block of the program's options ("name=value"), then the lines of a
// flag setting as the user wrote them.
playlist_block block_of(const std::string& info, const words& program_options, const words& user_lines,
                        const std::string& location) {
    playlist_block block{info, {}, location};
    for (const auto& option : program_options) block.add_option(vlc_option_of(option));
    for (const auto& line : user_lines) block.add_settings_lines({settings_line_of(line)});
    return block;
}

// What VLC gets for an item follows the one list of its options: the
// transcoder's folded into one chain, the others kept when their value has
// its form, anything else dropped; the settings give only what the list lets
// them give.
TEST(VlcItems, ItemsGetWhatTheListCarriesAndNothingElse) {
    struct {
        const char* why;
        playlist_block block;
        std::string address, name;
        words options;
    } cases[] = {
        {"a film of the fixed set",
         block_of("0,Film",
                  {"sout=#transcode:std", "sout-transcode-vcodec=mp2v", "sout-transcode-vb=4800",
                   "sout-transcode-vfilter=canvas", "canvas-width=720", "canvas-height=576", "canvas-aspect=16:9",
                   "sout-transcode-ab=256", "sout-transcode-acodec=mpga", "sout-transcode-samplerate=44100",
                   "sout-transcode-channels=2", "sub-file=/m/Film.srt", "sout-transcode-soverlay", "start-time=61"},
                  {}, "/m/Film.avi"),
         "file:///m/Film.avi",
         "Film",
         {"sub-file=/m/Film.srt", "start-time=61",
          "sout=#transcode{vcodec=mp2v,vb=4800,vfilter=canvas{width=720,height=576,aspect=16:9},ab=256,"
          "acodec=mpga,samplerate=44100,channels=2,soverlay}:std"}},
        {"a picture: its own file, shown for ever",
         block_of("0,background",
                  {"sout=#transcode:std", "sout-transcode-width=720", "sout-transcode-vcodec=mp2v",
                   "sout-transcode-vfilter=deinterlace", "sout-deinterlace-mode=blend",
                   "fake-file=/skins/a b/background.jpg"},
                  {}, "fake:"),
         "file:///skins/a%20b/background.jpg",
         "background",
         {"image-duration=-1", "sout=#transcode{width=720,vcodec=mp2v,vfilter=deinterlace{mode=blend}}:std"}},
        {"a disc for the optical output: its streams, sent as they are",
         block_of("", {"sout=#transcode:std", "no-sout-all", "audio-track-id=2", "sub-track-id=7"}, {},
                  "dvdsimple:///media/My%20DVD#2"),
         "dvdsimple:///media/My%20DVD#2",
         "",
         {"no-sout-all", "audio-track-id=2", "sub-track-id=7", "sout=#transcode{}:std"}},
        {"the settings' filters run before the fit to the box, with the program's deinterlacing",
         block_of("0,x",
                  {"sout=#transcode:std", "sout-transcode-vfilter=deinterlace", "sout-transcode-vfilter=canvas",
                   "canvas-width=720", "sout-transcode-vb=4800"},
                  {"#EXTVLCOPT:sout-transcode-vfilter=invert:sharpen", "#EXTVLCOPT:sout-deinterlace-mode=yadif",
                   "#EXTVLCOPT:sout-transcode-vb=2000", "#EXTVLCOPT:sout-transcode-fps=29.97",
                   "#EXTVLCOPT:sout-transcode-scale=0.5", "#EXTVLCOPT:sout-transcode-deinterlace",
                   "#EXTVLCOPT:sout-transcode-maxwidth=640", "#EXTVLCOPT:sout-transcode-maxheight=480",
                   "#EXTVLCOPT:sout-transcode-threads=2", "#EXTVLCOPT:sout-transcode-fps=30000/1001"},
                  "/m/x.avi"),
         "file:///m/x.avi",
         "x",
         {"sout=#transcode{vfilter=\"deinterlace{mode=yadif}:invert:sharpen:canvas{width=720}\",vb=2000,"
          "fps=30000/1001,scale=0.5,deinterlace,maxwidth=640,maxheight=480,threads=2}:std"}},
        {"options the program never writes, or in another form",
         block_of("0,x",
                  {"demux=dump", "demuxdump-file=/tmp/leak", "sout-standard-dst=/tmp/leak",
                   "sout-transcode-vcodec=mp2v}:std{dst=x", "sout-transcode-ab=1,dst=x", "sout-transcode-venc=x264",
                   "canvas-aspect=16:9,x", "sub-file=/etc/passwd", "sub-file=x.srt", "start-time=4;x",
                   "no-sout-all=1", "cdda-track=-1", "=start-time=1", "sout-transcode-vb=", "sout-transcode-fps=1/",
                   "sout-transcode-vfilter=scene", "sout-deinterlace-mode=blend}"},
                  {}, "/m/x.avi"),
         "file:///m/x.avi",
         "x",
         {}},
        {"from the settings, only what they may give",
         block_of("0,x", {"sout=#transcode:std"},
                  {"#EXTVLCOPT:start-time=5", "#EXTVLCOPT:sub-file=/m/y.srt", "#EXTVLCOPT:demux=avformat",
                   "#EXTVLCOPT:canvas-width=100", "#EXTVLCOPT:sout=#std{access=file,dst=/tmp/x}",
                   "#EXTVLCOPT:sout-transcode-vfilter=canvas", "#EXTVLCOPT:sout-transcode-vt=10",
                   "#EXTVLCOPT:sout-transcode-soverlay", "/etc/passwd", "#EXTINF:0,y", ""},
                  "/m/x.avi"),
         "file:///m/x.avi",
         "x",
         {"sout=#transcode{}:std"}},
        {"a program stream read by FFmpeg",
         block_of("0,dvd", {"sout=#transcode:std", "demux=avformat"}, {}, "/m/dvd.mpg"),
         "file:///m/dvd.mpg",
         "dvd",
         {"demux=avformat", "sout=#transcode{}:std"}},
    };
    for (const auto& c : cases) {
        const std::optional<vlc_item> item = vlc_item_of(c.block);
        ASSERT_TRUE(item) << c.why;
        EXPECT_EQ(item->address, c.address) << c.why;
        EXPECT_EQ(item->name, c.name) << c.why;
        EXPECT_EQ(item->options, c.options) << c.why;
    }
}

// Every address VLC gets is a URI, so that no word of its command line that
// names an item begins with '-' or ':'; what cannot be said so is not given.
TEST(VlcItems, AddressesAreUrisOrNothing) {
    struct {
        const char* path;
        std::optional<std::string> address;
    } cases[] = {
        {"/m/-x :y'\"<%\r\n#?.avi", "file:///m/-x%20%3Ay%27%22%3C%25%0D%0A%23%3F.avi"},
        {"/m/été.mp3", "file:///m/%C3%A9t%C3%A9.mp3"},
        {"cdda:///dev/sr0#3", "cdda:///dev/sr0#3"},
        {"http://example.com/radio", "http://example.com/radio"},
        {"film.avi", std::nullopt},
        {"-x.avi", std::nullopt},
        {":sout=#std{dst=x}", std::nullopt},
        {"fake:", std::nullopt},
        {"1http://x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(vlc_item_address(c.path), c.address) << c.path;
    EXPECT_FALSE(vlc_item_of(block_of("0,x", {}, {}, "-rf.avi")));
}

// The items file keeps each item's texts whole, one a line; an item whose
// text would span two lines is left out.
TEST(VlcItems, ItemsFileKeepsEveryTextOnItsOwnLine) {
    const std::vector<vlc_item> items = {{"file:///m/a%20b.mp3", "a :b=c", {"start-time=3", "sout=#transcode{}:std"}},
                                         {"file:///m/x.mp3", "two\nlines", {}},
                                         {"file:///m/y.mp3", "", {"x\ry"}},
                                         {"cdda:///dev/sr0#2", "", {}}};
    const std::string text = vlc_items_text(items);
    EXPECT_EQ(text,
              "item file:///m/a%20b.mp3\nname a :b=c\noption start-time=3\noption sout=#transcode{}:std\n"
              "item cdda:///dev/sr0#2\n");
    const std::vector<vlc_item> back = read_vlc_items_text(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, items[0].name);
    EXPECT_EQ(back[0].options, items[0].options);
    EXPECT_EQ(back[1].address, items[3].address);
}

// A VLC started for our playlist gets its items on its command line, exactly
// as our control page enqueues them; any other MRL goes as its address.
TEST(VlcStartItems, CommandLineWordsOfOurPlaylistAndOfAnyOtherMrl) {
    write_playlist({block_of("0,-x :meta-title=y", {"sout=#transcode:std", "sout-transcode-acodec=mpga"},
                             {"#EXTVLCOPT:demux=dump"}, "/m/-x :meta-title=y.mp3"),
                    block_of("0,b", {}, {}, "/m/b.mp3"), block_of("0,c", {}, {}, "relative.mp3")});
    EXPECT_EQ(vlc_start_items(get_playlist_path()),
              (words{"file:///m/-x%20%3Ameta-title%3Dy.mp3", ":meta-title=-x :meta-title=y",
                     ":sout=#transcode{acodec=mpga}:std", "file:///m/b.mp3", ":meta-title=b"}));
    // The playlist file itself stays as the builders wrote it.
    std::ifstream in(get_playlist_path(), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "#EXTM3U\r\n#EXTINF:0,-x :meta-title=y\r\n#EXTVLCOPT:sout=#transcode:std\r\n"
                       "#EXTVLCOPT:sout-transcode-acodec=mpga\r\n#EXTVLCOPT:demux=dump\r\n/m/-x :meta-title=y.mp3\r\n"
                       "#EXTINF:0,b\r\n/m/b.mp3\r\n#EXTINF:0,c\r\nrelative.mp3\r\n");
    // Any other playlist or file goes as it is, its options untrusted.
    EXPECT_EQ(vlc_start_items("/u/my list.m3u"), words{"file:///u/my%20list.m3u"});
    EXPECT_EQ(vlc_start_items("relative.m3u"), std::nullopt);
    // Too long for a command line (execve would refuse it).
    playlist_blocks many;
    for (int i = 0; i < 2000; ++i) many.push_back(block_of("", {}, {}, "/m/" + std::string(200, 'a') + std::to_string(i)));
    write_playlist(many);
    EXPECT_EQ(vlc_start_items(get_playlist_path()), std::nullopt);
    // Items that are not ours, or none at all.
    std::ofstream(get_vlc_items_path(), std::ios::binary) << "item -rf\n";
    EXPECT_EQ(vlc_start_items(get_playlist_path()), std::nullopt);
    std::remove(get_vlc_items_path().c_str());
    EXPECT_EQ(vlc_start_items(get_playlist_path()), std::nullopt);
}

}  // namespace
}  // namespace qs
