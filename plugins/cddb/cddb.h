#pragma once
// The CD database client: names an audio CD's album and tracks. A static
// library that the audio CD, playlist-tag and status plug-ins link, each with
// its own copy.
//
//   album_info album;                      // one per lookup, on the stack
//   if (album.lookup_album("/dev/sr0")) {
//       album.artist, album.title, album.track_titles
//   }
//
// A drive is named as cd_device::open takes it: a device path ("/dev/sr0"),
// a CUE sheet image, or "" for the system's default drive.
//
// lookup_album asks, in order: the local cache "cd.db" (when FreeDB/LocalCache
// is "1"), the sites that the master server FreeDB/MasterHost lists, then the
// web gateway FreeDB/GatewayHost category by category. It blocks its thread
// for the network's time-outs (seconds, up to minutes when every server is
// silent). With FreeDB/Log "1" each step is written to "cddb.log". Lookups may
// run at the same time on several threads.
#include <string>
#include <vector>

#include "cddb_log.h"
#include "disc_toc.h"

namespace qs {

// The cache file, in the program's folder.
constexpr const char* cd_cache_file = "cd.db";

class album_info {
public:
    // Reads FreeDB/Log (opens "cddb.log" when "1") and FreeDB/LocalCache.
    album_info();
    virtual ~album_info();
    album_info(const album_info&) = delete;
    album_info& operator=(const album_info&) = delete;

    std::string artist;                     // "" until found
    std::string title;                      // "" until found
    std::vector<std::string> track_titles;  // track 1 first; empty until found
    bool use_cache;                         // FreeDB/LocalCache is exactly "1"

    // True when artist, title and track titles were filled. On false the
    // fields keep what they held.
    bool lookup_album(const std::string& drive);

    // For naming a track once the album is found: the title of track number
    // 1 to track_titles.size(), null for any other number.
    const std::string* find_track_title(int track_number) const;
    // "artist / title", the heading the pages show for the album.
    std::string album_label() const;

    // The cache: read fills artist, title and appends the track titles, true
    // when the album row has an artist or a title; write replaces the album
    // and its whole track list at once.
    bool read_cached_album(disc_id id);
    void write_cached_album(disc_id id);

private:
    bool lookup_on_sites(const std::string& drive, disc_id id);
    bool lookup_on_gateway(disc_id id);
    // Logs why the address policy refused a request to that server, if it did.
    void log_refusal(const char* server, const std::string& refusal);

    cddb_log log_;
};

}  // namespace qs
