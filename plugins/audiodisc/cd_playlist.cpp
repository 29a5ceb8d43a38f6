#include "cd_playlist.h"

#include "platform/disc_address.h"

namespace qs::audiodisc {

std::string make_cd_playlist(const std::string& drive, const std::vector<int>& tracks,
                             const std::string& audio_bitrate) {
    std::string out = "#EXTM3U\n";
    for (int track : tracks) {
        out += "#EXTINF:CD Audio\n"
               "#EXTVLCOPT:sout=#transcode:std\n"
               "#EXTVLCOPT:sout-transcode-ab=" + audio_bitrate + "\n"
               "#EXTVLCOPT:sout-transcode-acodec=mpga\n"
               "#EXTVLCOPT:" + make_cd_track_option(track) + "\n" +
               make_cd_address(drive, track) + "\n";
    }
    return out;
}

}  // namespace qs::audiodisc
