#pragma once
// A film FFmpeg reads (one second of a test picture with a tone, MPEG-4 and
// MP2 in AVI), made once for the suite: copied under any name, it stands in
// where a test plays a film without looking at it. A play page sends VLC
// nothing for a file in which FFmpeg reads no stream.
#include <string>

namespace qs::test {

// Its path.
const std::string& short_film();

// Copies it to that path (its folders made); the path.
std::string copy_short_film(const std::string& path);

}  // namespace qs::test
