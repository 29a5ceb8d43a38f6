#pragma once
// The /dvd pages: the drive scan, the DVD page of a given disc, and playing
// a title set with the chosen audio and subtitle streams.
#include <vector>

#include "platform/drives.h"

namespace qs {
class http_request;
}

namespace qs::videodisc {

// Answers a /dvd request, scanning these drives when the URI has no query.
// Ends the response in every case.
[[noreturn]] void handle_dvd_request(http_request& request, const std::vector<drive_info>& drives);

}  // namespace qs::videodisc
