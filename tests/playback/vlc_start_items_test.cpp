/*
 * Tests how our playlist's text becomes the items, and then the command-line words, given to a
 * newly started VLC. lines_of builds playlist text; read_vlc_items parses it into items, each with
 * an address, a name and options; vlc_item_address turns one path into a URI or nothing; and
 * vlc_start_items reads a playlist file and flattens it into words, each item's address followed
 * by its options with a ':' in front. The last test writes, reads and removes the file at
 * get_playlist_path, so its steps run in the order shown.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>

#include "playback/playlist.h"
#include "playback/vlc_start_items.h"

namespace qs {
namespace {

using words = std::vector<std::string>;

// Puts the "#EXTM3U" header first and ends every line, the last one too, with CR LF, so the parser
// under test gets the header and line ends a playlist file carries.
std::string lines_of(const words& lines) {
    std::string text = "#EXTM3U\r\n";
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// Our playlist's option lines become the options our control page gives the
// item: the transcoder's in one chain, the other known ones with their form
// checked, anything else dropped.
TEST(VlcStartItems, ItemsGetTheOptionsOurControlPageGivesThemAndNoOther) {
    // why labels a failure; lines follow the header; address, name and options are what the single
    // item read from those lines must hold.
    struct {
        const char* why;
        words lines;
        std::string address, name;
        words options;
    } cases[] = {
        {"a film of the fixed set",
         {"#EXTINF:0,Film", "#EXTVLCOPT:sout=#transcode:std", "#EXTVLCOPT:sout-transcode-vcodec=mp2v",
          "#EXTVLCOPT:sout-transcode-vb=4800", "#EXTVLCOPT:sout-transcode-vfilter=canvas",
          "#EXTVLCOPT:canvas-width=720", "#EXTVLCOPT:canvas-height=576", "#EXTVLCOPT:canvas-aspect=16:9",
          "#EXTVLCOPT:sout-transcode-ab=256", "#EXTVLCOPT:sout-transcode-acodec=mpga",
          "#EXTVLCOPT:sout-transcode-samplerate=44100", "#EXTVLCOPT:sout-transcode-channels=2",
          "#EXTVLCOPT:sub-file=/m/Film.srt", "#EXTVLCOPT:sout-transcode-soverlay", "#EXTVLCOPT:start-time=61",
          "/m/Film.avi"},
         "file:///m/Film.avi",
         "Film",
         {"sub-file=/m/Film.srt", "start-time=61",
          "sout=#transcode{vcodec=mp2v,vb=4800,vfilter=canvas{width=720,height=576,aspect=16:9},ab=256,"
          "acodec=mpga,samplerate=44100,channels=2,soverlay}:std"}},
        {"a picture: its own file, shown for ever",
         {"#EXTINF:0,background", "#EXTVLCOPT:sout=#transcode:std", "#EXTVLCOPT:sout-transcode-width=720",
          "#EXTVLCOPT:sout-transcode-vcodec=mp2v", "#EXTVLCOPT:sout-transcode-vfilter=deinterlace",
          "#EXTVLCOPT:sout-deinterlace-mode=blend", "#EXTVLCOPT:fake-file=/skins/a b/background.jpg", "fake:"},
         "file:///skins/a%20b/background.jpg",
         "background",
         {"image-duration=-1", "sout=#transcode{width=720,vcodec=mp2v,vfilter=deinterlace{mode=blend}}:std"}},
        {"a disc: its streams, no chain",
         {"#EXTVLCOPT:no-sout-all", "#EXTVLCOPT:audio-track-id=2", "#EXTVLCOPT:sub-track-id=7",
          "dvdsimple:///media/My%20DVD#2"},
         "dvdsimple:///media/My%20DVD#2",
         "",
         {"no-sout-all", "audio-track-id=2", "sub-track-id=7"}},
        {"options the program never writes, or in another form",
         {"#EXTINF:0,x", "#EXTVLCOPT:demux=dump", "#EXTVLCOPT:demuxdump-file=/tmp/leak",
          "#EXTVLCOPT:sout-standard-dst=/tmp/leak", "#EXTVLCOPT:sout-transcode-vcodec=mp2v}:std{dst=x",
          "#EXTVLCOPT:sout-transcode-ab=1,dst=x", "#EXTVLCOPT:sout-transcode-venc=x264",
          "#EXTVLCOPT:canvas-aspect=16:9,x", "#EXTVLCOPT:sub-file=/etc/passwd", "#EXTVLCOPT:sub-file=x.srt",
          "#EXTVLCOPT:start-time=4;x", "#EXTVLCOPT:no-sout-all=1", "#EXTVLCOPT:cdda-track=-1",
          "#EXTVLCOPT:=start-time=1", "#EXTVLCOPT:sout-transcode-vb=", "/m/x.avi"},
         "file:///m/x.avi",
         "x",
         {}},
    };
    // An ASSERT failure returns from the whole test, so the cases after it go unchecked. Options
    // are compared as one ordered vector: in the first case, sub-file and start-time come out
    // before the chain, and every sout-transcode and canvas line folds into that one sout value.
    for (const auto& c : cases) {
        auto items = read_vlc_items(lines_of(c.lines));
        ASSERT_TRUE(items) << c.why;
        ASSERT_EQ(items->size(), 1u) << c.why;
        EXPECT_EQ(items->front().address, c.address) << c.why;
        EXPECT_EQ(items->front().name, c.name) << c.why;
        EXPECT_EQ(items->front().options, c.options) << c.why;
    }
}

// An empty value is plain; the last deinterlace mode read counts, and an
// unplain one drops the mode.
TEST(VlcStartItems, ChainValuesFollowTheControlPagesRules) {
    // Worked trace: "sout=x" does not survive as written, because the chain is built from the
    // transcode lines. The empty vb stays as "vb=". The deinterlace mode read last, "a,b", holds a
    // comma, so no {mode=...} is added, although the earlier "blend" alone would have given one.
    auto items = read_vlc_items(lines_of({"#EXTVLCOPT:sout=x", "#EXTVLCOPT:sout-transcode-vb=",
                                          "#EXTVLCOPT:sout-transcode-vfilter=deinterlace",
                                          "#EXTVLCOPT:sout-deinterlace-mode=blend",
                                          "#EXTVLCOPT:sout-deinterlace-mode=a,b", "/m/a.avi", "/m/b.avi"}));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ(items->at(0).options, words{"sout=#transcode{vb=,vfilter=deinterlace}:std"});
    // Each item has its own lines and name.
    EXPECT_EQ(items->at(1).options, words{});
    // The option lines before /m/a.avi belong to that item alone, so /m/b.avi, with no lines of
    // its own, gets no options and no name.
    EXPECT_EQ(items->at(1).name, "");
}

// Every address VLC gets is a URI, so that no word of its command line that
// names an item begins with '-' or ':'; what cannot be said so is not given.
TEST(VlcStartItems, AddressesAreUrisOrNothing) {
    // Each path is paired with the URI it must become, or nullopt where no URI may be given for
    // it.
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
    // In the first case, space, ':', both quotes, '<', '%', CR, LF, '#' and '?' are
    // percent-encoded, while '/', '-' and '.' stay. é becomes its UTF-8 bytes, %C3%A9. A word that
    // already has a scheme passes unchanged, its '#' included. Relative paths, a leading '-' or
    // ':', "fake:", a scheme that starts with a digit, and the empty path all give nothing.
    for (const auto& c : cases) EXPECT_EQ(vlc_item_address(c.path), c.address) << c.path;
    // One item that has no URI fails the whole list rather than being skipped, so none of its
    // items go on the command line.
    EXPECT_FALSE(read_vlc_items(lines_of({"/m/a.avi", "-rf.avi"})))
        << "an item that cannot be given leaves the whole playlist to the commands";
}

// The title goes in the same word as ":meta-title=", so "-x :meta-title=y" stays a value and
// cannot become an option of its own.
TEST(VlcStartItems, CommandLineWordsOfOurPlaylistAndOfAnyOtherMrl) {
    {
        // Binary mode keeps the CR LF line ends as they are. The inner block closes the stream,
        // which flushes the file before vlc_start_items reads it.
        std::ofstream(get_playlist_path(), std::ios::binary)
            << lines_of({"#EXTINF:0,-x :meta-title=y", "#EXTVLCOPT:sout=#transcode:std",
                         "#EXTVLCOPT:sout-transcode-acodec=mpga", "/m/-x :meta-title=y.mp3", "#EXTINF:0,b",
                         "/m/b.mp3"});
    }
    // Each item gives its URI, then ":meta-title=" with its #EXTINF name, then its kept options.
    // The sout chain holds only acodec, as read_vlc_items builds it.
    EXPECT_EQ(vlc_start_items(get_playlist_path()),
              (words{"file:///m/-x%20%3Ameta-title%3Dy.mp3", ":meta-title=-x :meta-title=y",
                     ":sout=#transcode{acodec=mpga}:std", "file:///m/b.mp3", ":meta-title=b"}));
    // Any other playlist or file goes as it is, its options untrusted.
    EXPECT_EQ(vlc_start_items("/u/my list.m3u"), words{"file:///u/my%20list.m3u"});
    // A relative path has no URI, so no words are given for it.
    EXPECT_EQ(vlc_start_items("relative.m3u"), std::nullopt);
    // Too long for a command line (execve would refuse it).
    {
        // 2000 lines of more than 200 characters each make over 400 KB of words, more than
        // vlc_start_items gives, so it returns nothing.
        std::ofstream out(get_playlist_path(), std::ios::binary);
        for (int i = 0; i < 2000; ++i) out << "/m/" << std::string(200, 'a') << i << ".mp3\r\n";
    }
    EXPECT_EQ(vlc_start_items(get_playlist_path()), std::nullopt);
    // With the playlist file gone, there is nothing to read and the result is nullopt.
    std::remove(get_playlist_path().c_str());
    EXPECT_EQ(vlc_start_items(get_playlist_path()), std::nullopt);
}

}  // namespace
}  // namespace qs
