#pragma once
// Names for the audio CD tracks VLC plays, from the address it reports
// (platform/disc_address.h) and the album lookup. The status and playlist
// tags name tracks this way.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "cddb.h"

namespace qs {

class cd_track_namer {
public:
    cd_track_namer();
    ~cd_track_namer();
    cd_track_namer(const cd_track_namer&) = delete;
    cd_track_namer& operator=(const cd_track_namer&) = delete;

    // For a CD address whose disc's album is found and whose track lies
    // within the album: true, with the album's heading ("artist / title") and
    // the track's title. False (outputs untouched) for any other address.
    // Each drive is looked up once in the namer's life, so a page naming a
    // whole disc asks the CD database once.
    bool name_track(std::string_view mrl, std::string& album_label, std::string& track_title);

private:
    // Null for a drive whose album was not found.
    std::map<std::string, std::unique_ptr<album_info>> albums_;
};

}  // namespace qs
