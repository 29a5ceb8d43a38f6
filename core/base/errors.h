#pragma once
#include <stdexcept>
#include <string>

#include "base/export.h"

namespace qs {

// A stream failure (socket closed by the peer, file that cannot be read...).
// Thrown in one module and caught in another, so it keeps default visibility.
class QS_EXPORT estream : public std::runtime_error {
public:
    explicit estream(const std::string& message) : std::runtime_error(message) {}
};

// Ends every response. Status 0 drops the connection without an answer,
// 1 marks a refused client, anything else is the HTTP status that was sent.
// Plug-ins throw it and the host's request cycle catches it by type.
struct QS_EXPORT ehttp {
    int status;
};

}  // namespace qs
