/*
 * Checks how a path is sorted into video, audio, image or none by its extension, ignoring letter
 * case. The built-in lists are extended by the settings of the test program folder. The video list
 * is consulted first, so an extension listed under two kinds keeps the video kind. Also checks how
 * configured extensions are read into a list.
 */
#include <gtest/gtest.h>

#include "playback/media_kinds.h"

namespace qs {
namespace {

// The settings of the test program folder add MP4 and .OGM (and an empty
// element) to the videos, .avi to the audio files and png to the pictures.
TEST(MediaKinds, ExtensionDecidesKindWithVideoListTestedFirst) {
    struct row { const char* path; int kind; };
    // Only the last dot of the file name counts: a dot in a folder name ("films.d"), a trailing
    // dot, no dot, an empty path, an unlisted ".m4v" and "a.avi.txt" all give media_none.
    const row rows[] = {
        {"/films/Movie.AVI", media_video}, {"/films/a.mpg", media_video},   {"/films/a.mpeg", media_video},
        {"/films/a.m2v", media_video},     {"/films/a.mpv", media_video},   {"/films/a.mkv", media_video},
        {"/films/a.wmv", media_video},     {"/films/a.divx", media_video},  {"/films/a.dat", media_video},
        {"/films/a.mov", media_video},     {"/films/a.asx", media_video},   {"/films/a.mp4", media_video},
        {"/films/a.OGM", media_video},     {"/m/a.mp3", media_audio},       {"/m/a.mpa", media_audio},
        {"/m/a.wav", media_audio},         {"/m/a.wma", media_audio},       {"/m/a.ogg", media_audio},
        {"/m/a.flac", media_audio},        {"/m/a.mka", media_audio},       {"/m/a.M4A", media_audio},
        {"/m/a.au", media_audio},          {"/p/a.jpg", media_image},       {"/p/a.jpeg", media_image},
        {"/p/a.tif", media_image},         {"/p/a.tiff", media_image},      {"/p/a.bmp", media_image},
        {"/p/a.GIF", media_image},         {"/p/a.png", media_image},       {"/films/Movie", media_none},
        {"/films.d/readme", media_none},   {"/films/a.m4v", media_none},    {"/films/a.", media_none},
        {"", media_none},                  {"/films/a.avi.txt", media_none},
    };
    for (const row& r : rows) EXPECT_EQ(get_media_kind(r.path), r.kind) << r.path;
}

// The settings add .avi to the audio list, yet get_media_kind still answers video. is_audio_file
// still accepts it, so each is_* check tests its own list rather than the single kind.
TEST(MediaKinds, ExtensionConfiguredForAnotherKindKeepsItsFirstKind) {
    EXPECT_EQ(get_media_kind("/films/Movie.avi"), media_video);
    EXPECT_TRUE(is_video_file("/films/Movie.avi"));
    EXPECT_TRUE(is_audio_file("/films/Movie.avi"));
    EXPECT_FALSE(is_image_file("/films/Movie.avi"));
    EXPECT_TRUE(is_media_file("/p/x.png"));
    EXPECT_FALSE(is_media_file("/p/x.txt"));
}

TEST(MediaKinds, EmptyConfiguredElementAddsNothing) {
    // An empty Extensions/Video element must not make "." or "" a video extension.
    EXPECT_FALSE(is_video_file("/films/name."));
    EXPECT_FALSE(is_video_file("/films/noextension"));
    std::vector<std::string> list;
    add_configured_extensions("Video", list);
    // "MP4" and ".OGM" in the settings come back lower-cased with a leading dot, and the empty
    // element is dropped.
    EXPECT_EQ(list, (std::vector<std::string>{".mp4", ".ogm"}));
    list.clear();
    // A section absent from the settings leaves the list as it was.
    add_configured_extensions("Missing", list);
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace qs
