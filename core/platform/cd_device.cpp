/*
 * Reads a disc's table of contents through libcdio, behind an opaque handle. Every libcdio call
 * runs inside a cdio_guard, which holds the lock from the program-wide slot and installs that
 * slot's log handler. Disc positions from 1 upward are mapped to the disc's own track numbers by
 * track_number. Frame counts (LBAs) become minutes, seconds and frames through msf_of_frames.
 */
#include "platform/cd_device.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <pthread.h>

#include "base/textmap.h"
#include "platform/process_slots.h"

namespace qs {

namespace {

qs_cdio_slot& process_slot() { return QS_PROGRAM_SLOT(qs_process_cdio_slot); }

// Holds the process's libcdio lock, with the handler in place.
class cdio_guard {
public:
    // The handler is installed while the lock is held, each time a guard is taken.
    cdio_guard() : lock_(process_slot().lock) { cdio_log_set_handler(process_slot().log_handler); }

private:
    slot_lock lock_;
};

CdIo_t* cdio(void* handle) { return static_cast<CdIo_t*>(handle); }

// 75 frames a second: 150 frames gives 0:02:00, the usual start of track 1.
cd_msf msf_of_frames(int frames) { return {frames / 75 / 60, (frames / 75) % 60, frames % 75}; }

bool ends_with_cue(const std::string& name) {
    // Case-insensitive check; names shorter than four characters never match.
    return name.size() >= 4 && equal_ignoring_case(std::string_view(name).substr(name.size() - 4), ".cue");
}

}  // namespace

std::unique_ptr<cd_device> cd_device::open(const std::string& drive) {
    cdio_guard guard;
    CdIo_t* handle = nullptr;
    // "" opens the default device through a null name, a ".cue" name opens the image, and anything
    // else is opened as a device path.
    if (drive.empty())
        handle = cdio_open(nullptr, DRIVER_DEVICE);
    else if (ends_with_cue(drive))
        handle = cdio_open_cue(drive.c_str());
    else
        handle = cdio_open(drive.c_str(), DRIVER_DEVICE);
    if (handle == nullptr) return nullptr;
    // The constructor is private, so new is used here instead of make_unique.
    return std::unique_ptr<cd_device>(new cd_device(handle));
}

std::vector<std::string> cd_device::list_drives() {
    cdio_guard guard;
    std::vector<std::string> drives;
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    // A null list, or its null terminator, ends the loop; only a non-null list is freed.
    for (char** device = devices; device && *device; ++device) drives.emplace_back(*device);
    if (devices) cdio_free_device_list(devices);
    return drives;
}

cd_device::~cd_device() {
    cdio_guard guard;
    cdio_destroy(cdio(handle_));
}

int cd_device::track_count() const {
    cdio_guard guard;
    track_t count = cdio_get_num_tracks(cdio(handle_));
    // An unreadable count becomes 0, so every position fails the range checks in track_number.
    return count == CDIO_INVALID_TRACK ? 0 : int(count);
}

int cd_device::track_number(int position) const {
    // Called before this method's own guard, since track_count takes its own guard and the two
    // then do not overlap.
    const int count = track_count();
    cdio_guard guard;
    track_t first = cdio_get_first_track_num(cdio(handle_));
    // Position 1 on a disc whose first track is 5 gives 5. Position 0, a position past the count,
    // or an invalid first track gives -1.
    if (first == CDIO_INVALID_TRACK || position < 1 || position > count) return -1;
    return int(first) + position - 1;
}

bool cd_device::is_audio_track(int position) const {
    const int track = track_number(position);
    cdio_guard guard;
    // A -1 track short-circuits the check, so libcdio is never asked about it.
    return track >= 0 && cdio_get_track_format(cdio(handle_), track_t(track)) == TRACK_FORMAT_AUDIO;
}

bool cd_device::track_start(int position, cd_msf& start) const {
    const int track = track_number(position);
    if (track < 0) return false;
    cdio_guard guard;
    lba_t lba = cdio_get_track_lba(cdio(handle_), track_t(track));
    if (lba == CDIO_INVALID_LBA) return false;
    start = msf_of_frames(lba);
    return true;
}

bool cd_device::last_track_length(cd_msf& length) const {
    // With no tracks, track_number(0) gives -1 and the length is reported as unavailable.
    const int last = track_number(track_count());
    if (last < 0) return false;
    cdio_guard guard;
    lba_t start = cdio_get_track_lba(cdio(handle_), track_t(last));
    lba_t lead_out = cdio_get_track_lba(cdio(handle_), CDIO_CDROM_LEADOUT_TRACK);
    // A lead-out at or before the start is rejected. Otherwise, with start 150 and lead-out 4650,
    // the length is 4499 frames, which is 0:59:74.
    if (start == CDIO_INVALID_LBA || lead_out == CDIO_INVALID_LBA || lead_out <= start) return false;
    length = msf_of_frames(lead_out - start - 1);
    return true;
}

}  // namespace qs
