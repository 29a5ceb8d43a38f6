#pragma once
// The /cdda pages: the drive scan, the album page, the choice between
// several discs, and playing a disc through the main program.
#include <string>
#include <vector>

#include "platform/drives.h"

namespace qs {
class http_request;
}

namespace qs::audiodisc {

// Answers a /cdda request. The drives are the ones to scan (cd_device names);
// a drive named by the query is played only when the scan finds an audio CD
// in it. Pages name a drive as optical_drive_name does with the mounted
// volumes. Ends the response in every case.
[[noreturn]] void handle_cdda_request(http_request& request, const std::vector<std::string>& drives,
                                      const std::vector<drive_info>& mounted);

// Writes the disc's playlist and has it played; with show_play_page, then
// answers with the play page and does not return.
void play_audio_cd(const std::string& drive, http_request& request, bool show_play_page);

}  // namespace qs::audiodisc
