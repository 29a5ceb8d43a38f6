#pragma once
// DVDs for the tests, made with ffmpeg and dvdauthor, and disc images made
// with genisoimage.
//
//   const test_dvd& dvd = shared_test_dvd();   // made once for the suite
//   make_disc_image(dvd.folder, dir.path("film.iso"), "MON_FILM");
#include <string>

namespace qs::test {

// A tiny DVD (PAL, MPEG-2, a few seconds in all):
//   title set 1: titles 1 and 2, 720x576; audio streams 0 "fr" and 1 without
//                a language; subpicture stream 0 "en";
//   title set 2: title 3, 352x288; audio stream 0 "en".
// Its provider is dvdauthor's own ("DVDAuthor 0.7.2").
struct test_dvd {
    std::string folder;     // the folder holding VIDEO_TS; its name holds a
                            // blank, '#', '%' and a quote
    std::string video_ts;   // folder + "/VIDEO_TS"
};

// Made on first use and kept beside the build for every later test process;
// throws when a tool fails. Tests must not change it (copy it first).
const test_dvd& shared_test_dvd();

// A DVD of one title (PAL 16:9, a black picture, language_dvd_seconds long)
// whose streams VLC numbers in neither the disc's numbers nor its order:
//   audio 0 "fr": MPEG audio, a 440 Hz tone, its first packet after those
//                 of stream 1;
//   audio 1 "de": MPEG audio, 660 Hz;
//   audio 2 "en": AC-3, 1100 Hz;
//   subpicture 0 "en": a white box on the left half of the picture;
//   subpicture 1 "de": a white box on the right half;
// both shown from 0.5 s to the end.
constexpr int language_dvd_seconds = 12;
constexpr int language_dvd_tones[] = {440, 660, 1100};
const test_dvd& shared_language_dvd();

// An ISO 9660 and UDF image of the folder's content (in the DVD-Video layout
// when it holds VIDEO_TS) with that volume label; throws when genisoimage
// fails.
void make_disc_image(const std::string& folder, const std::string& image, const std::string& label);

}  // namespace qs::test
