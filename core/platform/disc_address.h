#pragma once
// The addresses (MRLs) under which VLC 3 plays a disc. Every module builds
// them here and reads them back here, from a playlist it wrote or from what
// VLC reports as playing, so all of them agree on one form:
//
//   dvdsimple://<path>#<title>[:<chapter>]
//
// <path> is absolute and percent-encoded (VLC decodes it as it decodes a
// file:// path, and a raw '#' would start the title); it names a VIDEO_TS
// folder, the folder holding one, a disc image or a device. An empty path
// plays VLC's default drive. Titles and chapters count from 1, as VLC 3 does.
//
// An audio CD's address goes beside the DVD's, built on the same two shared
// pieces (make_disc_address / parse_disc_address in disc_address.cpp).
#include <string>
#include <string_view>

namespace qs {

// A disc address taken apart. Numbers are 0 when the address gives none.
struct disc_address {
    std::string path;  // decoded; "" for VLC's default drive
    int title = 0;
    int chapter = 0;
};

// The DVD address of a title (below 1 reads as 1); a relative path is made
// absolute against the current folder.
std::string make_dvd_address(const std::string& path, int title);

// Whether the text is a DVD address (begins with "dvdsimple:").
bool is_dvd_address(std::string_view mrl);
// Takes a DVD address apart; false (out untouched) when it is none. Also
// reads the address without "//" and without a title.
bool parse_dvd_address(std::string_view mrl, disc_address& out);

}  // namespace qs
