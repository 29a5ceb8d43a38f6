/*
 * Opens each drive through cd_device and collects the positions of its audio tracks. A drive holds
 * an audio CD when that list is non-empty, so each scan opens every drive once.
 */
#include "cd_drives.h"

#include "platform/cd_device.h"

namespace qs::audiodisc {

std::vector<int> audio_track_positions(const std::string& drive) {
    std::vector<int> tracks;
    std::unique_ptr<cd_device> disc = cd_device::open(drive);
    if (!disc) return tracks;
    const int count = disc->track_count();
    for (int position = 1; position <= count; ++position)
        if (disc->is_audio_track(position)) tracks.push_back(position);
    return tracks;
}

std::vector<std::string> find_audio_cd_drives(const std::vector<std::string>& drives) {
    std::vector<std::string> found;
    for (const auto& drive : drives)
        if (!audio_track_positions(drive).empty()) found.push_back(drive);
    return found;
}

}  // namespace qs::audiodisc
