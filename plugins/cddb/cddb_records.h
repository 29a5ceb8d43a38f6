#pragma once
// What the CD database protocol exchanges: the sites of a master server, the
// matches of a query and a database entry in the xmcd format.
#include <string>
#include <vector>

#include "disc_toc.h"

namespace qs {

// One server. Latitude and longitude are minutes of arc.
struct cddb_site {
    std::string host;
    int port = 80;
    std::string path = "/~cddb/cddb.cgi";
    int north = 1;
    int latitude = 0;
    int east = 1;
    int longitude = 0;
    std::string description;
};

// One line of a query reply.
struct cddb_match {
    std::string category;
    disc_id id = 0;
    std::string artist;
    std::string title;
};

// One database entry. Track titles are indexed by track number - 1.
struct cddb_disc {
    std::vector<int> frame_offsets;
    int disc_length = 0;  // seconds
    int revision = 0;
    std::string submitter;
    std::string submitter_version;
    std::string comment;
    disc_id id = 0;
    std::string artist;
    std::string title;
    std::vector<std::string> track_titles;
    std::string extended_data;                  // EXTD
    std::vector<std::string> extended_tracks;  // EXTT
    std::vector<int> play_order;
    int year = 0;
    std::string genre;
};

using cddb_site_list = std::vector<cddb_site>;
using cddb_match_list = std::vector<cddb_match>;

}  // namespace qs
