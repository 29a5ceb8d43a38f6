#pragma once
// A CUE sheet and a sparse BIN file that libcdio reads as a disc, so the
// table-of-contents code runs on a real device driver without a drive.
//
//   std::string drive = test::make_cd_image(dir, "disc", {{"0:02:00"}, {"3:10:20"}}, "11:45:11");
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace qs::test {

struct image_track {
    std::string start;  // absolute "m:ss:ff", track 1 of a usual disc at "0:02:00"
    bool audio = true;
};

inline int msf_frames(const std::string& msf) {
    int m = 0, s = 0, f = 0;
    if (std::sscanf(msf.c_str(), "%d:%d:%d", &m, &s, &f) != 3) throw std::invalid_argument(msf);
    return (m * 60 + s) * 75 + f;
}

// Writes <name>.cue and <name>.bin (libcdio finds the data by the sheet's
// name; a name may hold folders, made as needed) and returns the sheet's
// path, the "drive" to open.
inline std::string make_cd_image(temp_folder& dir, const std::string& name, const std::vector<image_track>& tracks,
                                 const std::string& lead_out, int first_track_number = 1) {
    constexpr int pregap = 150;  // the data file starts at 0:02:00
    std::string cue = "FILE \"" + name.substr(name.rfind('/') + 1) + ".bin\" BINARY\r\n";
    for (size_t i = 0; i < tracks.size(); ++i) {
        const int offset = msf_frames(tracks[i].start) - pregap;
        char line[128];
        std::snprintf(line, sizeof line, "  TRACK %02d %s\r\n    INDEX 01 %02d:%02d:%02d\r\n",
                      first_track_number + int(i), tracks[i].audio ? "AUDIO" : "MODE1/2352", offset / 75 / 60,
                      (offset / 75) % 60, offset % 75);
        cue += line;
    }
    const std::string bin = dir.write(name + ".bin", "");
    if (::truncate(bin.c_str(), off_t(msf_frames(lead_out) - pregap) * 2352) != 0)
        throw std::runtime_error("cannot size " + bin);
    return dir.write(name + ".cue", cue);
}

}  // namespace qs::test
