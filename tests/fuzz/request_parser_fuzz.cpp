// The request parser on any bytes a client may send: it ends in a parsed
// request or an answer (ehttp), or a stream error when the bytes run out,
// and never hands a path segment that could leave the document root to the
// pages behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "server/http_request.h"
#include "support/string_instream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qs::test::string_instream in(std::string(reinterpret_cast<const char*>(data), size));
    qs::outmemory out;
    qs::http_request request(&in, &out, qs::ipaddress{{127, 0, 0, 1}});
    try {
        request.read_request_method();
        request.parse_uri_and_version();
        request.read_request_headers();
        request.parse_request_uri();
    } catch (const qs::ehttp&) {
        return 0;
    } catch (const qs::estream&) {
        return 0;
    }
    for (const std::string& segment : request.path_components)
        if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string::npos)
            std::abort();
    return 0;
}
