/*
 * Maps a VLC CD address to an album heading and a track title. Each drive's album is looked up
 * once and the result, found or not, is kept under the drive path.
 */
#include "cd_track_names.h"

#include "platform/disc_address.h"

namespace qs {

cd_track_namer::cd_track_namer() = default;
cd_track_namer::~cd_track_namer() = default;

bool cd_track_namer::name_track(std::string_view mrl, std::string& album_label, std::string& track_title) {
    disc_address address;
    if (!parse_cd_address(mrl, address)) return false;
    auto known = albums_.find(address.path);
    if (known == albums_.end()) {
        auto album = std::make_unique<album_info>();
        // A failed lookup is stored as null, so that drive is not asked again.
        if (!album->lookup_album(address.path)) album.reset();
        known = albums_.emplace(address.path, std::move(album)).first;
    }
    if (!known->second) return false;
    // The address's title number serves as the 1-based track number.
    const std::string* title = known->second->find_track_title(address.title);
    if (!title) return false;
    album_label = known->second->album_label();
    track_title = *title;
    return true;
}

}  // namespace qs
