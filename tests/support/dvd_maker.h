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

// An ISO 9660 and UDF image of the folder's content (in the DVD-Video layout
// when it holds VIDEO_TS) with that volume label; throws when genisoimage
// fails.
void make_disc_image(const std::string& folder, const std::string& image, const std::string& label);

}  // namespace qs::test
