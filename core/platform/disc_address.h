#pragma once
// The addresses (MRLs) under which VLC 3 plays a disc. Every module builds
// them here and reads them back here, from a playlist it wrote or from what
// VLC reports as playing, so all of them agree on one form:
//
//   dvdsimple://<path>#<title>[:<chapter>]
//   cdda://<path>#<track>      played with the option cdda-track=<track>
//
// <path> is absolute and percent-encoded (VLC decodes it as it decodes a
// file:// path, and a raw '#' would start the title); it names a VIDEO_TS
// folder, the folder holding one, a disc image or a device (for a CD: a drive
// such as /dev/sr0, or a CUE sheet). An empty path plays VLC's default drive.
// Titles, chapters and tracks count from 1, as VLC 3 does.
//
// VLC 3 plays the CD track its cdda-track option names; the "#<track>" part
// only carries the track back in what VLC reports (status and playlist pages
// give the address as written). Without the option VLC would open the whole
// disc as a folder of tracks.
#include <string>
#include <string_view>

namespace qs {

// A disc address taken apart. Numbers are 0 when the address gives none.
struct disc_address {
    std::string path;  // decoded; "" for VLC's default drive
    int title = 0;     // a CD's track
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

// The CD address of a track (below 1 reads as 1) of a drive, and the option
// line text ("cdda-track=<n>") that makes VLC play that track.
std::string make_cd_address(const std::string& drive, int track);
std::string make_cd_track_option(int track);

// Whether the text is a CD address (begins with "cdda:").
bool is_cd_address(std::string_view mrl);
// Takes a CD address apart (track in title); false (out untouched) when it is
// none. An address without "#<track>" reads with track 0.
bool parse_cd_address(std::string_view mrl, disc_address& out);

}  // namespace qs
