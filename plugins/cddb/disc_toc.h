#pragma once
// A disc's table of contents and its CD database id.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cd_device.h"

namespace qs {

// One position on the disc: minutes, seconds, frames (75 a second).
using toc_entry = cd_msf;
// Entries 0 to n-1 are the starts of tracks 1 to n (absolute disc times, so
// track 1 of an ordinary disc starts at 0:02:00); entry n is the lead-out.
using table_of_contents = std::vector<toc_entry>;

// The 32-bit CD database id: checksum (bits 31-24), playing length in seconds
// (23-8), track count (7-0).
using disc_id = uint32_t;

// Reads the table of contents of a drive (cd_device::open names it; "" is the
// default drive). False, with an empty table, when the drive cannot be read or
// holds no audio track; data tracks stay in the table.
bool read_toc(table_of_contents& toc, const std::string& drive);
// The published CDDB disc-id algorithm; frames do not count.
disc_id compute_disc_id(const table_of_contents& toc);
// read_toc then compute_disc_id; on failure id is left as it was.
bool get_disc_id(disc_id& id, const std::string& drive);

// Whole seconds of an entry, and its absolute frame count.
inline int toc_seconds(const toc_entry& e) { return e.minutes * 60 + e.seconds; }
inline int toc_frames(const toc_entry& e) { return toc_seconds(e) * 75 + e.frames; }

}  // namespace qs
