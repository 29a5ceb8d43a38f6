// No background media until it lands (it replaces this file).
#include "playback/background_media.h"

namespace qs {
bool play_background_media(const std::string&, bool, bool) { return false; }
bool put_skin_background(bool, bool) { return false; }
void play_media_file(const std::string&, int) {}
void clear_folder_num_keys() {}
void wait_background_stop_threads() {}
}  // namespace qs
