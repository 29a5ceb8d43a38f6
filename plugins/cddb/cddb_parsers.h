#pragma once
// Readers of the CD database's replies. Each gets the text after the HTTP
// header; lines end with "\r\n" or "\n". Every failure is a false result.
#include <string>
#include <string_view>

#include "cddb_records.h"

namespace qs {

// Highest track index an entry may name (TTITLE0 to TTITLE98, and EXTT).
constexpr int xmcd_last_track_index = 98;

// Whether the reply's first 3 characters are a status from 210 to 219, the
// replies that go on with lines up to a terminator.
bool is_cddb_list_status(std::string_view text);

// Status 210-219, then one site per line up to an empty line; lines that
// parse_site_line rejects are skipped.
bool parse_cddb_sites(std::string_view text, cddb_site_list& sites);
// 200: one match on the status line; 210-219: one per following line; true
// when at least one match was read. 202 (no match) and anything else: false.
bool parse_cddb_query(std::string_view text, cddb_match_list& matches);
// Status 210-219, then the xmcd entry on the following lines.
bool parse_cddb_read(std::string_view text, cddb_disc& disc);

// "host http port path N048.52 E002.20 description". Only HTTP sites at a
// host and path that can go into a request line as they are.
bool parse_site_line(std::string_view line, cddb_site& site);
// "category discid artist / title".
bool parse_match_line(std::string_view line, cddb_match& match);
// An xmcd database entry; false unless it holds the signature, a frame
// offset, the disc length, the submitter, DISCID, DTITLE, and as many EXTT
// as TTITLE entries.
bool parse_xmcd_entry(std::string_view text, cddb_disc& disc);

// A disc title "artist / title" split at its first " / "; without one, artist
// and title are both the whole text.
void split_disc_title(const std::string& text, std::string& artist, std::string& title);

}  // namespace qs
