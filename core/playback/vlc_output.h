#pragma once
// VLC's own messages (its standard output and error) go to a file of bounded
// size in the program's folder, never to the server's output: VLC prints
// some two hundred error lines for every film it transcodes (its decoder
// offers hardware pictures first, and the transcoder logs every conversion
// it tries for them and cannot make) although the picture it sends is right.
#include <cstdint>
#include <string>

namespace qs {

// The file, in the program's folder; past the limit it moves to
// "<file>.1" (replacing the one before) and starts again.
constexpr const char* vlc_output_file = "vlc.log";
constexpr int64_t vlc_output_limit = 1024 * 1024;

// Copies the lines read from the descriptor into the file until the
// descriptor ends, then closes it; an endless line is cut into pieces of
// some 4 KB. What cannot be written is dropped, never left in the pipe for
// VLC to wait on.
void copy_vlc_output(int output, const std::string& path, int64_t limit);

// Hands the read end of VLC's output pipe to the program's keeper, which
// copies it (copy_vlc_output) on a thread of its own until VLC ends.
void keep_vlc_output(int output);

}  // namespace qs
