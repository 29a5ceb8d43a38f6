#include "album_cache.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "cddb.h"

namespace qs {

namespace {

struct close_connection {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using connection = std::unique_ptr<sqlite3, close_connection>;

struct finalize_statement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using statement = std::unique_ptr<sqlite3_stmt, finalize_statement>;

statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return statement(raw);
}

bool execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A statement that gives no rows, run to its end.
bool run(sqlite3_stmt* statement) { return sqlite3_step(statement) == SQLITE_DONE; }

void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

std::string column_text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr ? std::string(text, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

void on_album_row(sqlite3_stmt* row, std::string& artist, std::string& title) {
    artist = column_text(row, 1);
    title = column_text(row, 2);
}

void on_track_row(sqlite3_stmt* row, std::vector<std::string>& titles) { titles.push_back(column_text(row, 2)); }

// Ends a transaction: committed when asked, rolled back otherwise (also when
// an early return leaves it open).
class transaction {
public:
    transaction(sqlite3* db, const char* begin) : db_(db), open_(execute(db, begin)) {}
    ~transaction() {
        if (open_) execute(db_, "rollback;");
    }
    bool is_open() const { return open_; }
    bool commit() {
        open_ = !execute(db_, "commit;");
        return !open_;
    }

private:
    sqlite3* db_;
    bool open_;
};

}  // namespace

sqlite3* open_cd_cache() {
    sqlite3* raw = nullptr;
    if (sqlite3_open(cd_cache_file, &raw) != SQLITE_OK) {
        sqlite3_close(raw);
        return nullptr;
    }
    connection db(raw);
    // Lookups of the same disc may run at once: each waits for the other's
    // write instead of failing.
    sqlite3_busy_timeout(db.get(), cd_cache_busy_timeout_ms);
    if (!prepare(db.get(), "select * from albums;")) {
        // Under the write lock, so a lookup that opens meanwhile finds both tables.
        transaction creating(db.get(), "begin immediate;");
        if (!prepare(db.get(), "select * from albums;")) {
            execute(db.get(), create_albums_table);
            execute(db.get(), create_tracks_table);
        }
        creating.commit();
    }
    return db.release();
}

bool album_info::read_cached_album(disc_id id) {
    connection db(open_cd_cache());
    if (!db) return false;
    // One snapshot: a write that lands between the two reads cannot mix two
    // track lists.
    transaction reading(db.get(), "begin;");
    statement albums = prepare(db.get(), "select * from albums where id = ?;");
    if (!albums) return false;
    sqlite3_bind_int64(albums.get(), 1, sqlite3_int64(id));
    std::string found_artist, found_title;
    while (sqlite3_step(albums.get()) == SQLITE_ROW) on_album_row(albums.get(), found_artist, found_title);
    if (found_artist.empty() && found_title.empty()) return false;

    // A miss leaves the fields as they were.
    artist = std::move(found_artist);
    title = std::move(found_title);
    statement tracks = prepare(db.get(), "select * from tracks where id = ? order by rank;");
    if (!tracks) return true;
    sqlite3_bind_int64(tracks.get(), 1, sqlite3_int64(id));
    while (sqlite3_step(tracks.get()) == SQLITE_ROW) on_track_row(tracks.get(), track_titles);
    return true;
}

void album_info::write_cached_album(disc_id id) {
    connection db(open_cd_cache());
    if (!db) return;
    // The album and its whole track list land together or not at all.
    transaction writing(db.get(), "begin immediate;");
    if (!writing.is_open()) return;
    statement album = prepare(db.get(), "insert or replace into albums values(?, ?, ?);");
    statement clear = prepare(db.get(), "delete from tracks where id = ?;");
    statement track = prepare(db.get(), "insert or replace into tracks values(?, ?, ?);");
    if (!album || !clear || !track) return;
    sqlite3_bind_int64(album.get(), 1, sqlite3_int64(id));
    bind_text(album.get(), 2, artist);
    bind_text(album.get(), 3, title);
    sqlite3_bind_int64(clear.get(), 1, sqlite3_int64(id));
    if (!run(album.get()) || !run(clear.get())) return;
    for (size_t rank = 0; rank < track_titles.size(); ++rank) {
        sqlite3_reset(track.get());
        sqlite3_bind_int64(track.get(), 1, sqlite3_int64(id));
        sqlite3_bind_int64(track.get(), 2, sqlite3_int64(rank));
        bind_text(track.get(), 3, track_titles[rank]);
        if (!run(track.get())) return;
    }
    writing.commit();
}

}  // namespace qs
