#pragma once
// An optical drive's table of contents, read through libcdio. Tracks are
// addressed by their position on the disc, 1 to track_count(), whatever
// number the disc gives its first track.
#include <memory>
#include <string>
#include <vector>

namespace qs {

// A disc position or length: minutes, seconds, frames (75 a second).
struct cd_msf {
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
};

class cd_device {
public:
    // Opens a drive: its device path ("/dev/sr0"), a CUE sheet image (whose
    // data file has the same name ending in ".bin"), or "" for the system's
    // default drive. Null when there is no readable disc there.
    static std::unique_ptr<cd_device> open(const std::string& drive);
    // The system's CD drives, by device path, in the order libcdio finds
    // them (whether or not they hold a disc); empty when there is none.
    static std::vector<std::string> list_drives();
    ~cd_device();
    cd_device(const cd_device&) = delete;
    cd_device& operator=(const cd_device&) = delete;

    // Tracks on the disc, audio and data alike; 0 when unreadable.
    int track_count() const;
    bool is_audio_track(int position) const;
    // Absolute start: track 1 of an ordinary disc starts at 0:02:00.
    bool track_start(int position, cd_msf& start) const;
    // The last track's length as CD audio players report it: one frame short
    // of the lead-out, so start + length + 1 frame is the lead-out.
    bool last_track_length(cd_msf& length) const;

private:
    explicit cd_device(void* handle) : handle_(handle) {}
    int track_number(int position) const;

    void* handle_;  // CdIo_t, kept out of this header
};

}  // namespace qs
