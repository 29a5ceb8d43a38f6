#pragma once
// The SQLite cache of albums found, "cd.db" in the program's folder. Every
// read and write opens its own connection.
struct sqlite3;

namespace qs {

constexpr const char* create_albums_table = "create table albums(id integer, artist text, title text, primary key(id));";
constexpr const char* create_tracks_table =
    "create table tracks(id integer, rank integer, title text, primary  key(id, rank));";

// How long a connection waits for another one's write to end.
constexpr int cd_cache_busy_timeout_ms = 10000;

// Opens the cache, creating both tables when there are none; null when the
// file cannot be opened. The caller closes it with sqlite3_close.
sqlite3* open_cd_cache();

}  // namespace qs
