/*
 * Probes the fixture media with media_probe and checks the fields it fills: container, extension,
 * stream presence, codec names, picture size, pixel format, frame rate, audio rate, channels, bit
 * rate, duration text, stream identifiers and tags. It also covers inputs that must leave
 * recognised false and format_context null: a text file named like a film, a missing file and a
 * named pipe.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "media_fixture.h"
#include "playback/media_probe.h"
#include "support/temp_folder.h"

namespace qs {
namespace {

using test::media;

TEST(MediaProbe, HdVideoWithSurroundAacGivesSizeRateAndChannels) {
    media_probe p(media("h264_aac51.mkv"));
    ASSERT_TRUE(p.recognised);
    EXPECT_NE(p.format_context, nullptr);
    EXPECT_EQ(p.container, "matroska,webm");
    EXPECT_EQ(p.extension, "mkv");
    EXPECT_TRUE(p.has_video);
    EXPECT_TRUE(p.has_audio);
    EXPECT_EQ(p.video_codec, "h264");
    EXPECT_EQ(p.get_video_codec(), "h264");
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_EQ(p.pixel_format, "yuv420p");
    EXPECT_NEAR(p.frame_rate, 25.0, 0.01);
    EXPECT_EQ(p.audio_codec, "aac");
    EXPECT_EQ(p.get_audio_codec(), "aac");
    EXPECT_EQ(p.sample_rate, 48000);
    EXPECT_EQ(p.channels, 6);
    // For the one-second clip, only the length of the duration text and its "00:00:0" prefix are
    // fixed, not its last characters.
    EXPECT_EQ(p.duration.size(), 10u);
    EXPECT_EQ(p.duration.substr(0, 7), "00:00:0") << p.duration;
    EXPECT_TRUE(p.video_pid.empty());  // Matroska shows no stream identifiers
}

TEST(MediaProbe, MpegProgramStreamHasBothStreamsAndDecoderNames) {
    media_probe p(media("mpeg2.mpg"));
    ASSERT_TRUE(p.recognised);
    EXPECT_EQ(p.extension, "mpg");
    EXPECT_TRUE(p.has_video);
    EXPECT_TRUE(p.has_audio);
    EXPECT_EQ(p.video_codec, "mpeg2video");
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 576);
    EXPECT_EQ(p.audio_codec, "mp2");
    EXPECT_EQ(p.sample_rate, 48000);
    EXPECT_EQ(p.channels, 2);
    // A program stream shows its stream identifiers.
    EXPECT_FALSE(p.video_pid.empty());
    // rfind with start 0 is a prefix test: the audio identifier must be hexadecimal text beginning
    // with "0x".
    EXPECT_EQ(p.audio_pid.rfind("0x", 0), 0u) << p.audio_pid;
}

TEST(MediaProbe, AudioOnlyFilesGiveCodecRateAndChannels) {
    struct row { const char* name; const char* codec_prefix; int rate; int channels; };
    const row rows[] = {
        {"mono22.mp3", "mp3", 22050, 1},
        {"ac3_51.mka", "ac3", 48000, 6},
        {"pcm.wav", "pcm_s16le", 44100, 2},
    };
    for (const row& r : rows) {
        media_probe p(media(r.name));
        ASSERT_TRUE(p.recognised) << r.name;
        EXPECT_FALSE(p.has_video) << r.name;
        EXPECT_TRUE(p.has_audio) << r.name;
        EXPECT_EQ(p.get_video_codec(), "") << r.name;
        // A prefix match rather than equality, so a decoder name that only begins with the
        // expected codec still passes.
        EXPECT_EQ(p.audio_codec.rfind(r.codec_prefix, 0), 0u) << r.name << ": " << p.audio_codec;
        EXPECT_EQ(p.sample_rate, r.rate) << r.name;
        EXPECT_EQ(p.channels, r.channels) << r.name;
    }
}

TEST(MediaProbe, AcThreeDecoderIsNamedAcThree) {
    // The playlist's pass-through rule compares the codec name with "ac3" exactly.
    EXPECT_EQ(media_probe(media("ac3_51.mka")).get_audio_codec(), "ac3");
    EXPECT_EQ(media_probe(media("vga_ac3.avi")).get_audio_codec(), "ac3");
}

TEST(MediaProbe, PcmBitRateIsComputedFromRateAndChannels) {
    media_probe p(media("pcm.wav"));
    // 44100 samples/s × 2 channels × 16 bits = 1,411,200 bit/s, which is 1411 kbps once divided by
    // 1000 and truncated.
    EXPECT_EQ(p.audio_kbps, 1411);
}

TEST(MediaProbe, TextFileNamedLikeAFilmIsNotRecognised) {
    media_probe p(media("text.avi"));
    EXPECT_FALSE(p.recognised);
    EXPECT_FALSE(p.has_video);
    EXPECT_FALSE(p.has_audio);
    // A file that is not recognised must leave the context null and every text field empty. The
    // codec getter then returns "" rather than failing.
    EXPECT_EQ(p.format_context, nullptr);
    EXPECT_TRUE(p.container.empty());
    EXPECT_TRUE(p.extension.empty());
    EXPECT_EQ(p.get_audio_codec(), "");
}

TEST(MediaProbe, MissingFileIsNotRecognised) {
    // The name holds spaces and does not exist: the probe reports failure instead of throwing.
    media_probe p(test::media_dir() + "/no such file.mkv");
    EXPECT_FALSE(p.recognised);
    EXPECT_EQ(p.format_context, nullptr);
}

TEST(MediaProbe, NamedPipeIsNotOpened) {
    // Nothing ever writes to the pipe: opening it for reading would block.
    test::temp_folder dir;
    const std::string pipe = dir.path("film.avi");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // If the probe opened the pipe it would block for ever, so the test passing at all shows the
    // probe declined the pipe before opening it.
    media_probe p(pipe);
    EXPECT_FALSE(p.recognised);
    EXPECT_EQ(p.format_context, nullptr);
}

TEST(MediaProbe, NameWithoutDotHasEmptyExtension) {
    test::temp_folder dir;
    const std::string copy = dir.path("song");
    // Recognition goes by the file's content, while extension comes from the name alone, so a copy
    // without a dot is still audio with an empty extension.
    std::filesystem::copy_file(media("mono22.mp3"), copy);
    media_probe p(copy);
    EXPECT_TRUE(p.recognised);
    EXPECT_TRUE(p.has_audio);
    EXPECT_EQ(p.extension, "");
}

TEST(MediaProbe, VideoWithoutAudioHasNoAudio) {
    media_probe p(media("silent.mkv"));
    ASSERT_TRUE(p.recognised);
    EXPECT_TRUE(p.has_video);
    EXPECT_FALSE(p.has_audio);
    EXPECT_EQ(p.width, 320);
}

}  // namespace
}  // namespace qs

namespace qs {
namespace {

// The tags written by the fixture's -metadata options appear as title, album, author (from
// artist), genre and year, the date becoming the integer 2004.
TEST(MediaProbe, ContainerMetadataIsCopied) {
    media_probe p(test::media("mono22.mp3"));
    ASSERT_TRUE(p.recognised);
    EXPECT_EQ(p.container, "mp3");
    EXPECT_EQ(p.title, "Essai");
    EXPECT_EQ(p.album, "Disque");
    EXPECT_EQ(p.author, "Groupe");
    EXPECT_EQ(p.genre, "Jazz");
    EXPECT_EQ(p.year, 2004);
}

}  // namespace
}  // namespace qs
