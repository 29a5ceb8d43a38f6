/*
 * Looks up an audio CD's album for album_info by trying, in turn, the local cache, the sites a
 * master server lists and the web gateway's categories, and stops at the first that yields a
 * title. Both network paths write artist, title and track_titles directly. When the cache is
 * enabled they also write the result back, so a later lookup of the same disc is answered from
 * disk. Failures that the outside-address policy caused are logged both to the CD database log and
 * to the program's log.
 */
#include "cddb.h"

#include <cstdio>

#include "cddb_client.h"
#include "cddb_parsers.h"
#include "server/refusal_log.h"
#include "util/outside_fetch.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

constexpr const char* cddb_path = "/~cddb/cddb.cgi";
constexpr int gateway_timeout_seconds = 10;

// Categories the web gateway is read in, in this order.
constexpr const char* gateway_categories[] = {"rock", "blues",  "classical", "country",    "folk",
                                              "jazz", "newage", "reggae",    "soundtrack", "misc"};

// Reads a key of the FreeDB section of the settings file, falling back to the built-in default for
// that key.
std::string freedb_setting(const char* key) {
    return read_setting(settings_file, "FreeDB", key, default_setting("FreeDB", key));
}

}  // namespace

album_info::album_info() {
    if (freedb_setting("Log") == "1") log_.open(cddb_log_file);
    // Only the exact text "1" enables the cache; "yes" or "true" leave it off.
    use_cache = freedb_setting("LocalCache") == "1";
}

album_info::~album_info() = default;

const std::string* album_info::find_track_title(int track_number) const {
    // Track numbers start at 1: with three titles, number 1 gives index 0 and number 3 gives index
    // 2, while 0 or 4 give null.
    if (track_number < 1 || size_t(track_number) > track_titles.size()) return nullptr;
    return &track_titles[size_t(track_number) - 1];
}

std::string album_info::album_label() const { return artist + " / " + title; }

bool album_info::lookup_album(const std::string& drive) {
    disc_id id = 0;
    get_disc_id(id, drive);
    log_.write(log_info, "Disc ID calculé: %u", id);
    // An id of 0 is taken to mean that no disc could be read, so no source is asked.
    if (id == 0) return false;
    if (use_cache && read_cached_album(id)) {
        log_.write(log_info, "Informations récupérées depuis le cache");
        return true;
    }
    // The gateway is tried only when no listed site gave an entry.
    if (lookup_on_sites(drive, id) || lookup_on_gateway(id)) return true;
    log_.write(log_error, "Aucun résultat trouvé");
    return false;
}

bool album_info::lookup_on_sites(const std::string& drive, disc_id id) {
    cddb_client client;
    client.allowed_hosts = outside_hosts_allowed();
    url_parts master;
    parse_url("http://" + freedb_setting("MasterHost"), master);
    cddb_site_list sites;
    // A MasterHost setting without a port leaves port 0, which becomes 80.
    if (!client.fetch_cddb_sites(sites, master.host, cddb_path, master.port != 0 ? master.port : 80)) {
        // Clears any partial list so that a failed fetch asks no site.
        sites.clear();
        log_refusal("serveur maître", client.refusal);
    }
    log_.write(log_info, "%d sites reçus depuis le serveur maître", int(sites.size()));

    for (const cddb_site& site : sites) {
        table_of_contents toc;
        // The table of contents is read again for each site; when it cannot be read, only that
        // site is skipped, not the whole lookup.
        if (!read_toc(toc, drive)) {
            log_.write(log_error, "Erreur lors de la détection des positions de pistes");
            continue;
        }
        log_.write(log_info, "Interrogation du site %s", site.host.c_str());
        cddb_match_list matches;
        if (!client.query_disc(site, id, toc, matches)) {
            log_refusal("site", client.refusal);
            continue;
        }
        log_.write(log_info, "%d résultat(s) reçu(s)", int(matches.size()));
        for (size_t i = 0; i < matches.size(); ++i) {
            log_.write(log_info, "Lecture du résultat %d", int(i + 1));
            cddb_disc disc;
            // The first match whose entry reads and parses wins; the remaining matches are not
            // read.
            if (!client.read_disc_entry(site, matches[i].id, matches[i].category, disc)) {
                log_refusal("site", client.refusal);
                continue;
            }
            log_.write(log_info, "Succès");
            artist = disc.artist;
            title = disc.title;
            track_titles.insert(track_titles.end(), disc.track_titles.begin(), disc.track_titles.end());
            if (use_cache) write_cached_album(id);
            return true;
        }
        log_.write(log_error, "Aucun résultat valide trouvé");
    }
    return false;
}

void album_info::log_refusal(const char* server, const std::string& refusal) {
    // An empty refusal means the failure did not come from the address policy, so nothing is
    // logged.
    if (refusal.empty()) return;
    log_.write(log_error, "Base de données CD, %s : %s", server, refusal.c_str());
    // The program's log too, since the CD database's own is off unless asked
    // for; the status pages look the disc up again every few seconds, so the
    // same refusal goes there once a minute.
    log_error_once_a_minute(std::string("Base de données CD, ") + server + " : " + refusal);
}

bool album_info::lookup_on_gateway(disc_id id) {
    char hex_id[16];
    // Lowercase hexadecimal without leading zeros, as the gateway request is built.
    std::snprintf(hex_id, sizeof hex_id, "%x", id);
    const std::string gateway = freedb_setting("GatewayHost");
    for (const char* category : gateway_categories) {
        log_.write(log_error, "Lecture directe dans la catégorie %s", category);
        const outside_page page =
            fetch_outside_page("http://" + gateway + cddb_path + "?cmd=cddb+read+" + category + "+" + hex_id +
                                   "&hello=user+localhost+quillstream+1.0&proto=5",
                               gateway_timeout_seconds);
        // Every category would be refused alike.
        if (page.reason == outside_reason::refused) {
            log_refusal("passerelle web", page.detail);
            return false;
        }
        const std::string& body = page.body;
        if (body.empty()) continue;
        // The disc title runs from "DTITLE=" to the next carriage return; a page without one
        // counts as no entry in that category.
        const std::string disc_title = text_between(body, "DTITLE=", "\r");
        if (disc_title.empty()) continue;
        // Split at the first " / "; text without it gives both artist and title the whole text.
        split_disc_title(disc_title, artist, title);
        // Up to the first missing index, and never past the last track a
        // disc can have however long the page.
        for (int n = 0; n <= xmcd_last_track_index; ++n) {
            std::string track = text_between(body, "TTITLE" + std::to_string(n) + "=", "\r");
            if (track.empty()) break;
            track_titles.push_back(std::move(track));
        }
        // Written before returning, so the cache holds what the gateway gave.
        if (use_cache) write_cached_album(id);
        log_.write(log_info, "Succès");
        return true;
    }
    return false;
}

}  // namespace qs
