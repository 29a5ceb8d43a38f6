// The album lookup end to end: a CUE/BIN image as the drive, a scripted CD
// database on 127.0.0.1 as master, site and web gateway, and a real SQLite
// cache file in the program folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <thread>

#include "album_cache.h"
#include "cddb.h"
#include "support/cd_image.h"
#include "support/current_folder.h"
#include "support/fake_http_server.h"
#include "util/log.h"
#include "util/settings.h"
#include "xmcd_text.h"

namespace qs {
namespace {

using test::fake_response;

// The path of every CGI request; the site line served below names it as well.
const std::string cgi = "/~cddb/cddb.cgi";
// The handler tells gateway reads from site requests by this ending of the query.
const std::string gateway_hello = "&hello=user+localhost+quillstream+1.0&proto=5";

// Rows of one query on the cache file.
std::vector<std::string> cache_rows(const std::string& sql) {
    // When the open fails no rows come back, and sqlite3_close then gets the handle the failed
    // open left.
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open(cd_cache_file, &db) == SQLITE_OK) {
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int columns, char** values, char**) {
                std::string row;
                // Columns are joined with '|' and NULL becomes empty text, so a row reads like
                // "7|0|un".
                for (int i = 0; i < columns; ++i) row += std::string(i ? "|" : "") + (values[i] ? values[i] : "");
                static_cast<std::vector<std::string>*>(out)->push_back(row);
                return 0;
            },
            &rows, nullptr);
    }
    sqlite3_close(db);
    return rows;
}

class AlbumLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // Track starts of 2, 190 and 465 seconds give digit sums 2+10+15 = 27 (0x1b); 705-2 = 703
        // seconds (0x2bf) and 3 tracks make id 0x1b02bf03, the id the handler serves.
        drive = test::make_cd_image(dir, "disc", {{"0:02:00"}, {"3:10:20"}, {"7:45:00"}}, "11:45:11");
        // Master and gateway are both this server, so every request of a lookup shows up in
        // server.requests().
        const std::string here = "127.0.0.1:" + std::to_string(server.port());
        set("MasterHost", here);
        set("GatewayHost", here);
        // The test server is reached through the one way in for test sites.
        write_setting(settings_file, "Security", "RelayHost", here);
        set("Log", "1");
        // Quotes and SQL text in the title must come back from the cache unchanged.
        entry.disc_title = "Les Frères Jacques / L'été x'); drop table albums;--";
        entry.tracks = {"Premier", "Deuxième \"2\"", "Troisième <b>"};
    }

    void set(const std::string& key, const std::string& value) { write_setting(settings_file, "FreeDB", key, value); }

    // The master lists this server as its only site, which finds the disc
    // in "rock" (or answers query_reply), reading entry; the gateway knows
    // nothing unless gateway_entries says so.
    void serve_database(std::string query_reply = "200 rock 1b02bf03 Les Frères Jacques / L'été\r\n",
                        std::string site_host = "127.0.0.1") {
        // One site line in the master's format: host, protocol, port, path, latitude, longitude
        // and description.
        const std::string site = site_host + " http " + std::to_string(server.port()) + " " + cgi + " N000.00 E000.00 Here";
        // Requests are told apart by their query: sites, query, gateway reads (by the hello
        // ending), then the site read of rock 1b02bf03; anything else gets a 401.
        server.set_handler([=, this](const test::recorded_request& r) {
            const std::string q = r.query();
            if (q.starts_with("cmd=sites&")) return fake_response(200, "210 OK\r\n" + site + "\r\n.\r\n");
            if (q.starts_with("cmd=cddb+query+")) return fake_response(200, query_reply);
            if (q.ends_with(gateway_hello)) {
                // Gateway reads of a category listed in gateway_entries get its body; other
                // categories get a 401.
                for (const auto& [category, body] : gateway_entries)
                    if (q.starts_with("cmd=cddb+read+" + category + "+")) return fake_response(200, body);
                return fake_response(200, "401 No such CD entry in database.\r\n");
            }
            if (q.starts_with("cmd=cddb+read+rock+1b02bf03&")) return fake_response(200, entry.read_reply());
            return fake_response(200, "401 No such CD entry in database.\r\n");
        });
    }

    // The log's messages without their time stamps, which must be there.
    std::vector<std::string> log_messages() const {
        std::vector<std::string> out;
        std::string text = test::temp_folder::read(dir.path(cddb_log_file));
        // Each line must be "dd/dd dd:dd:dd: message" followed by a carriage return; group 2 is
        // the message.
        const std::regex line("(\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d: )(.*)\r");
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);) {
            std::smatch m;
            // A line that does not match still adds an empty message, so the lists can be compared
            // as wholes.
            EXPECT_TRUE(std::regex_match(l, m, line)) << l;
            out.push_back(m[2]);
        }
        return out;
    }

    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        // Request targets, path and query, in arrival order.
        for (const auto& r : server.requests()) out.push_back(r.target);
        return out;
    }

    test::temp_folder dir;
    test::scoped_current_folder inside{dir.path()};
    test::fake_http_server server;
    std::string drive;
    test::xmcd_text entry;
    std::vector<std::pair<std::string, std::string>> gateway_entries;
};

TEST_F(AlbumLookup, FirstLookupFillsTheCacheAndTheSecondNeedsNoNetwork) {
    serve_database();
    {
        album_info album;
        // Nothing is cached yet, so sites, query and read all go to the server.
        ASSERT_TRUE(album.lookup_album(drive));
        EXPECT_EQ(album.artist, "Les Frères Jacques");
        EXPECT_EQ(album.title, "L'été x'); drop table albums;--");
        EXPECT_EQ(album.track_titles, entry.tracks);
    }
    // 453164803 is 0x1b02bf03 written in decimal.
    EXPECT_EQ(log_messages(), (std::vector<std::string>{
                                  "Disc ID calculé: 453164803", "1 sites reçus depuis le serveur maître",
                                  "Interrogation du site 127.0.0.1", "1 résultat(s) reçu(s)", "Lecture du résultat 1",
                                  "Succès"}));
    // Titles are stored as text, quotes and all.
    // SQLite keeps the statements as written, its own capitals and no ';' aside.
    auto as_kept = [](std::string sql) { return "CREATE TABLE" + sql.substr(12, sql.size() - 13); };
    // Tables come back ordered by name, so albums comes before tracks.
    EXPECT_EQ(cache_rows("select sql from sqlite_master where type = 'table' order by name;"),
              (std::vector<std::string>{as_kept(create_albums_table), as_kept(create_tracks_table)}));
    EXPECT_EQ(cache_rows("select * from albums;"),
              (std::vector<std::string>{"453164803|Les Frères Jacques|L'été x'); drop table albums;--"}));
    // Track ranks start at 0 for the first track.
    EXPECT_EQ(cache_rows("select * from tracks order by rank;"),
              (std::vector<std::string>{"453164803|0|Premier", "453164803|1|Deuxième \"2\"",
                                        "453164803|2|Troisième <b>"}));

    // From here every request counts; the second lookup must be served by the cache alone.
    server.clear_requests();
    album_info again;
    ASSERT_TRUE(again.lookup_album(drive));
    EXPECT_EQ(again.title, "L'été x'); drop table albums;--");
    EXPECT_EQ(again.track_titles, entry.tracks);
    // find_track_title takes track numbers from 1: 3 is the third title, while 0 and 4 fall
    // outside the three tracks.
    ASSERT_NE(again.find_track_title(3), nullptr);
    EXPECT_EQ(*again.find_track_title(3), "Troisième <b>");
    EXPECT_EQ(again.find_track_title(4), nullptr);
    EXPECT_EQ(again.find_track_title(0), nullptr);
    EXPECT_EQ(again.album_label(), "Les Frères Jacques / L'été x'); drop table albums;--");
    EXPECT_EQ(server.request_count(), 0u);
    const auto log = log_messages();
    // Only the last two messages belong to the second lookup; the first lookup's lines stay above
    // them in the log.
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"Disc ID calculé: 453164803", "Informations récupérées depuis le cache"}));
}

// A level-5 server writes its entries in Latin-1, mostly without saying so:
// the titles are kept, and shown, in UTF-8.
TEST_F(AlbumLookup, TitlesInWindows1252AreKeptInUtf8) {
    // The expected label shows byte \x85 coming back as '…', a character Latin-1 does not have.
    entry.disc_title = "Les Fr\xe8res Jacques / L'\xe9t\xe9 \x85";
    entry.tracks = {"Premier", "Deuxi\xe8me", "Troisi\xe8me"};
    serve_database();
    album_info album;
    ASSERT_TRUE(album.lookup_album(drive));
    EXPECT_EQ(album.album_label(), "Les Frères Jacques / L'été …");
    EXPECT_EQ(album.track_titles, (std::vector<std::string>{"Premier", "Deuxième", "Troisième"}));
}

TEST_F(AlbumLookup, LocalCacheOffNeitherReadsNorWritesIt) {
    set("LocalCache", "0");
    serve_database();
    for (int i = 0; i < 2; ++i) {
        album_info album;
        EXPECT_FALSE(album.use_cache);
        EXPECT_TRUE(album.lookup_album(drive));
    }
    // Two lookups of three requests each (sites, query, read), with no cache between them.
    EXPECT_EQ(server.request_count(), 6u);
    EXPECT_FALSE(std::filesystem::exists(cd_cache_file));
}

TEST_F(AlbumLookup, LogOffCreatesNoLogFile) {
    set("Log", "0");
    serve_database();
    album_info album;
    EXPECT_TRUE(album.lookup_album(drive));
    EXPECT_FALSE(std::filesystem::exists(cddb_log_file));
}

TEST_F(AlbumLookup, GatewayIsReadCategoryByCategoryWhenNoSiteEntryReads) {
    // Two matches whose entries cannot be read, then the gateway.
    serve_database("211 Found inexact matches\r\nrock 0000beef A / B\r\nfolk 0000cafe C / D\r\n.\r\n");
    // The gateway entry has a DTITLE without " / " and lacks TTITLE2.
    gateway_entries = {{"jazz", "210 jazz 1b02bf03\r\nDTITLE=Solo Name\r\nTTITLE0=One\r\nTTITLE1=Two\r\n"
                                "TTITLE3=Four\r\n.\r\n"}};
    album_info album;
    ASSERT_TRUE(album.lookup_album(drive));
    // A DTITLE without " / " gives the whole text as both artist and title.
    EXPECT_EQ(album.artist, "Solo Name");
    EXPECT_EQ(album.title, "Solo Name");
    // TTITLE3 is not kept after the missing TTITLE2; only the titles up to the gap come back.
    EXPECT_EQ(album.track_titles, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(log_messages(),
              (std::vector<std::string>{
                  "Disc ID calculé: 453164803", "1 sites reçus depuis le serveur maître",
                  "Interrogation du site 127.0.0.1", "2 résultat(s) reçu(s)", "Lecture du résultat 1",
                  "Lecture du résultat 2", "Erreur: Aucun résultat valide trouvé",
                  "Erreur: Lecture directe dans la catégorie rock", "Erreur: Lecture directe dans la catégorie blues",
                  "Erreur: Lecture directe dans la catégorie classical",
                  "Erreur: Lecture directe dans la catégorie country", "Erreur: Lecture directe dans la catégorie folk",
                  "Erreur: Lecture directe dans la catégorie jazz", "Succès"}));
    const auto seen = targets();
    // The gateway walks rock, blues, classical, country, folk and jazz, and stops at the first one
    // with an entry.
    ASSERT_EQ(seen.size(), 2u + 2u + 6u);  // sites and query, two reads, six categories
    // Site reads are compared only up to the first '&', ahead of whatever parameters follow.
    EXPECT_EQ(seen[2].substr(0, seen[2].find('&')), cgi + "?cmd=cddb+read+rock+0000beef");
    EXPECT_EQ(seen[3].substr(0, seen[3].find('&')), cgi + "?cmd=cddb+read+folk+0000cafe");
    // The tenth request is the gateway read of jazz, carrying the hello ending.
    EXPECT_EQ(seen[9], cgi + "?cmd=cddb+read+jazz+1b02bf03" + gateway_hello);
    // The two titles found through the gateway were cached.
    EXPECT_EQ(cache_rows("select count(*) from tracks;"), (std::vector<std::string>{"2"}));
}

TEST_F(AlbumLookup, NothingFoundLeavesTheFieldsAndAsksEveryCategoryWithAShortId) {
    // Every request gets a 404, so the master lists no sites and every gateway read fails.
    server.set_fallback(fake_response(404, "Not Found"));
    // One track at 0:02:00 to 5:00:00: id 02012a01, written without its leading zero.
    const std::string short_id_drive = test::make_cd_image(dir, "short", {{"0:02:00"}}, "5:00:00");
    album_info album;
    album.artist = "kept";
    EXPECT_FALSE(album.lookup_album(short_id_drive));
    EXPECT_EQ(album.artist, "kept");
    EXPECT_TRUE(album.track_titles.empty());
    const auto seen = targets();
    // One master request, then ten category reads; with no site there is no query.
    ASSERT_EQ(seen.size(), 11u);
    const char* categories[] = {"rock", "blues", "classical", "country", "folk",
                                "jazz", "newage", "reggae", "soundtrack", "misc"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(seen[size_t(i) + 1], cgi + "?cmd=cddb+read+" + categories[i] + "+2012a01" + gateway_hello);
    const auto log = log_messages();
    // 33630721 is 0x02012a01 written in decimal.
    EXPECT_EQ(log.front(), "Disc ID calculé: 33630721");
    EXPECT_EQ(log[1], "0 sites reçus depuis le serveur maître");
    EXPECT_EQ(log.back(), "Erreur: Aucun résultat trouvé");
}

// The master may list any site: one of this machine under another name than
// the allowed one is never asked.
TEST_F(AlbumLookup, SitesAtLocalAddressesAreNotAskedUnlessAllowed) {
    serve_database("200 rock 1b02bf03 A / B\r\n", "localhost");
    gateway_entries = {{"rock", "210 rock 1b02bf03\r\nDTITLE=A / B\r\nTTITLE0=T\r\n.\r\n"}};
    album_info album;
    ASSERT_TRUE(album.lookup_album(drive));
    EXPECT_EQ(album.album_label(), "A / B");
    // No query reached the server, so the refused site was never contacted.
    for (const std::string& target : targets()) EXPECT_EQ(target.find("cmd=cddb+query"), std::string::npos);
    bool said = false;
    for (const std::string& message : log_messages())
        said = said || (message.rfind("Erreur: Base de données CD, site : ", 0) == 0 &&
                        message.find(" localhost:") != std::string::npos);
    EXPECT_TRUE(said) << "the refused site is named in the log";
}

// A database at an address the policy refuses is named in the log with the
// reason and the line that would let it through; the lookup asks nothing.
TEST_F(AlbumLookup, RefusedAddressesAreLoggedWithTheirReasonAndTheSettingThatAllowsThem) {
    serve_database();
    write_setting(settings_file, "Security", "RelayHost", "elsewhere.example");
    album_info album;
    EXPECT_FALSE(album.lookup_album(drive));
    EXPECT_EQ(server.request_count(), 0u);
    const std::string refused = "adresse 127.0.0.1 de 127.0.0.1 refusée : adresse de bouclage de ce PC (127.0.0.0/8) ; "
                                "pour l'autoriser, ajoutez <RelayHost>127.0.0.1:" + std::to_string(server.port()) +
                                "</RelayHost> à la section Security de Quillstream.xml";
    const auto log = log_messages();
    ASSERT_GE(log.size(), 5u);
    // log[0] is the disc id; the master is refused first, then the gateway when it reads rock.
    EXPECT_EQ(log[1], "Erreur: Base de données CD, serveur maître : " + refused);
    EXPECT_EQ(log[2], "0 sites reçus depuis le serveur maître");
    EXPECT_EQ(log[3], "Erreur: Lecture directe dans la catégorie rock");
    EXPECT_EQ(log[4], "Erreur: Base de données CD, passerelle web : " + refused);
    EXPECT_EQ(log.back(), "Erreur: Aucun résultat trouvé");
}

TEST_F(AlbumLookup, NoDiscEndsTheLookupWithIdZero) {
    serve_database();
    album_info album;
    // A missing image cannot be read, so the id is 0 and the lookup stops before any request.
    EXPECT_FALSE(album.lookup_album(dir.path("nothing.cue")));
    EXPECT_EQ(log_messages(), (std::vector<std::string>{"Disc ID calculé: 0"}));
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(AlbumLookup, CacheWriteReplacesTheWholeTrackListAndEmptyRowsMiss) {
    album_info album;
    album.artist = "A";
    album.title = "T";
    album.track_titles = {"1", "2", "3", "4", "5"};
    // The same id is written twice; the second list of two must replace all five earlier rows, not
    // only the first two.
    album.write_cached_album(7);
    album.track_titles = {"un", "deux"};
    album.write_cached_album(7);
    album_info read;
    ASSERT_TRUE(read.read_cached_album(7));
    EXPECT_EQ(read.track_titles, (std::vector<std::string>{"un", "deux"}));
    EXPECT_EQ(cache_rows("select count(*) from tracks where id = 7;"), (std::vector<std::string>{"2"}));

    album.artist.clear();
    album.title.clear();
    // The largest 32-bit id is stored and read back as 4294967295.
    album.write_cached_album(0xffffffff);
    EXPECT_EQ(cache_rows("select id from albums where id > 7;"), (std::vector<std::string>{"4294967295"}));
    album_info empty;
    empty.artist = "before";
    // A row with empty artist and title reads as no entry: false, and the fields keep their
    // values.
    EXPECT_FALSE(empty.read_cached_album(0xffffffff));
    EXPECT_EQ(empty.artist, "before");
    EXPECT_TRUE(empty.track_titles.empty());
}

TEST_F(AlbumLookup, ConcurrentLookupsOfOneDiscAllFindTheWholeAlbum) {
    serve_database();
    constexpr int lookups = 6;
    // Counts lookups that returned the complete track list.
    std::atomic<int> whole{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < lookups; ++i)
        threads.emplace_back([&] {
            album_info album;
            if (album.lookup_album(drive) && album.track_titles == entry.tracks) ++whole;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(whole, lookups);
    // Six lookups of one id leave three track rows, not eighteen.
    EXPECT_EQ(cache_rows("select count(*) from tracks;"), (std::vector<std::string>{"3"}));
    // Every line of the log is whole.
    EXPECT_GE(log_messages().size(), size_t(lookups) * 2);
}

TEST_F(AlbumLookup, ReadersNeverSeeAPartialTrackListWhileWritersReplaceIt) {
    std::vector<std::string> titles;
    for (int i = 0; i < 20; ++i) titles.push_back("Titre " + std::to_string(i));
    std::atomic<bool> writing{true};
    std::atomic<int> partial{0}, reads{0};
    std::vector<std::thread> threads;
    // Two writers each replace the 20 titles of id 42 fifteen times.
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&] {
            album_info album;
            album.artist = "A";
            album.title = "T";
            album.track_titles = titles;
            for (int i = 0; i < 15; ++i) album.write_cached_album(42);
        });
    for (int r = 0; r < 2; ++r)
        threads.emplace_back([&] {
            // Readers loop until both writers finish; a read that finds no entry yet is skipped
            // and not counted.
            while (writing) {
                album_info album;
                if (!album.read_cached_album(42)) continue;
                ++reads;
                if (album.track_titles != titles) ++partial;
            }
        });
    // Only the writers are joined before writing is cleared, so the readers run through the whole
    // writing phase.
    threads[0].join();
    threads[1].join();
    writing = false;
    threads[2].join();
    threads[3].join();
    EXPECT_EQ(partial, 0) << "of " << reads << " reads";
    // After every replacement exactly one copy of the 20 rows remains.
    EXPECT_EQ(cache_rows("select count(*) from tracks where id = 42;"), (std::vector<std::string>{"20"}));
}

}  // namespace
}  // namespace qs
