/*
 * Builds a disc's table of contents from a cd_device and derives the CD database id from it.
 * read_toc fills one entry per track start, then adds a lead-out computed from the last track's
 * length. compute_disc_id sums the digits of each start's whole seconds and packs that checksum
 * with the playing length and the track count. get_disc_id chains the two.
 */
#include "disc_toc.h"

namespace qs {

bool read_toc(table_of_contents& toc, const std::string& drive) {
    toc.clear();
    std::unique_ptr<cd_device> device = cd_device::open(drive);
    if (!device) return false;
    const int count = device->track_count();
    bool has_audio = false;
    // The scan stops at the first audio track; a disc holding only data tracks is refused.
    for (int track = 1; track <= count && !has_audio; ++track) has_audio = device->is_audio_track(track);
    if (!has_audio) return false;

    toc.resize(size_t(count) + 1);
    cd_msf length;
    for (int track = 1; track <= count; ++track) {
        if (!device->track_start(track, toc[size_t(track) - 1])) {
            toc.clear();
            return false;
        }
    }
    if (!device->last_track_length(length)) {
        toc.clear();
        return false;
    }
    // The reported length stops one frame short of the lead-out.
    const toc_entry& last = toc[size_t(count) - 1];
    // Example: a last track starting at 7:45:00 with a reported length of 3:59:74 gives
    // ((7+3)*60+45+59)*75+0+74+1 = 52875 frames, which is 11:45:00.
    const int total = ((last.minutes + length.minutes) * 60 + last.seconds + length.seconds) * 75 +
                      last.frames + length.frames + 1;
    toc[size_t(count)] = {total / 75 / 60, (total / 75) % 60, total % 75};
    return true;
}

disc_id compute_disc_id(const table_of_contents& toc) {
    // Without at least one track and the lead-out there is no id, and 0 is returned.
    if (toc.size() < 2) return 0;
    const size_t count = toc.size() - 1;
    uint32_t checksum = 0;
    for (size_t track = 0; track < count; ++track)
        for (int seconds = toc_seconds(toc[track]); seconds > 0; seconds /= 10) checksum += uint32_t(seconds % 10);
    const uint32_t length = uint32_t(toc_seconds(toc[count]) - toc_seconds(toc[0]));
    // The checksum goes in the top byte after mod 255; the seconds from the first track's start to
    // the lead-out sit above the track count.
    return ((checksum % 255) << 24) | (length << 8) | uint32_t(count);
}

bool get_disc_id(disc_id& id, const std::string& drive) {
    table_of_contents toc;
    if (!read_toc(toc, drive)) return false;
    id = compute_disc_id(toc);
    return true;
}

}  // namespace qs
