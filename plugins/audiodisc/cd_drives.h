#pragma once
// The drives that hold an audio CD, and the disc's audio tracks. A drive is
// what cd_device::open takes: a device path such as /dev/sr0, or a CUE sheet.
#include <string>
#include <vector>

namespace qs::audiodisc {

// Positions (from 1) of the disc's audio tracks, in disc order; empty when
// the drive holds no readable disc or no audio track. Data tracks are left
// out, as a CD player leaves them out.
std::vector<int> audio_track_positions(const std::string& drive);

// The drives, in the order given, whose disc has at least one audio track.
std::vector<std::string> find_audio_cd_drives(const std::vector<std::string>& drives);

}  // namespace qs::audiodisc
