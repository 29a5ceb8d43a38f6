/*
 * Parses the text of CD database replies: a three-digit status line, then lines up to the
 * terminator, which the client has already cut off. Site lists and query matches are read line by
 * line with line_reader, and each bad line is skipped. A read reply's xmcd entry is gathered into
 * a cddb_disc and then checked as a whole for the parts it needs. Host names and paths from a site
 * list are checked strictly because they later go into connections and request lines unchanged.
 * Numbers are read with bounds, so outside text cannot overflow them or grow the track lists
 * beyond xmcd_last_track_index.
 */
#include "cddb_parsers.h"

#include <climits>
#include <string>

#include "base/decimal.h"
#include "base/textmap.h"

namespace qs {

namespace {

// Lines of a reply: "\r\n" or "\n" ends one; a last line without an end
// counts too.
class line_reader {
public:
    explicit line_reader(std::string_view text) : rest_(text) {}
    bool next(std::string_view& line) {
        // There are no more lines once the unterminated last line has been returned or nothing is
        // left.
        if (done_ || rest_.empty()) return false;
        size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            line = rest_;
            done_ = true;
        } else {
            line = rest_.substr(0, end);
            rest_.remove_prefix(end + 1);
            // Only the "\r" of a "\r\n" ending is removed; a last line without "\n" is returned as
            // it stands.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        }
        return true;
    }
    // Empty after the last line.
    std::string_view rest() const { return done_ ? std::string_view() : rest_; }

private:
    std::string_view rest_;
    bool done_ = false;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The next blank-separated word; false when none is left.
bool next_word(std::string_view& text, std::string_view& word) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    if (text.empty()) return false;
    size_t end = 0;
    while (end < text.size() && !is_blank(text[end])) ++end;
    word = text.substr(0, end);
    text.remove_prefix(end);
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Leading blanks skipped, then the digits up to the first non-digit; 0 when
// there are none, INT_MAX at most.
int leading_number(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    long long value = 0;
    for (char c : text) {
        if (!is_digit(c)) break;
        value = value * 10 + (c - '0');
        // Checked after each digit, so the long long never overflows: "99999999999" returns
        // INT_MAX.
        if (value > INT_MAX) return INT_MAX;
    }
    return int(value);
}

// 1 to 8 hexadecimal digits.
bool read_hex_id(std::string_view text, disc_id& id) {
    // Eight hex digits fill 32 bits, so longer text is refused before the value could overflow.
    if (text.empty() || text.size() > 8) return false;
    uint32_t value = 0;
    for (char c : text) {
        int digit = is_digit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        // Upper and lower case are both accepted: "1A2b" gives 0x1a2b.
        value = value * 16 + uint32_t(digit);
    }
    id = value;
    return true;
}

// The 3-digit status at the start of a reply, -1 when there is none.
int reply_status(std::string_view text) {
    return text.size() < 3 ? -1 : decimal_int(text.substr(0, 3));
}

// "N048.52": hemisphere letter, degrees, any character, minutes.
bool parse_coordinate(std::string_view field, char positive, char negative, int& flag, int& minutes) {
    if (field.size() != 7 || (field[0] != positive && field[0] != negative)) return false;
    // Index 4, the separator, is not checked.
    for (size_t i : {1, 2, 3, 5, 6})
        if (!is_digit(field[i])) return false;
    flag = field[0] == positive ? 1 : 0;
    // "N048.52" gives flag 1 and 48 * 60 + 52 = 2932 minutes.
    minutes = leading_number(field.substr(1, 3)) * 60 + leading_number(field.substr(5, 2));
    return true;
}

// Host names and paths from a site list go into a connection and a request
// line as they are: nothing there may end the line or the word.
bool is_host_name(std::string_view host) {
    // Only ASCII letters, digits, dots and hyphens are accepted; an empty name fails.
    for (char c : host)
        if (!(is_digit(c) || (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z') || c == '.' || c == '-'))
            return false;
    return !host.empty();
}

bool is_request_path(std::string_view path) {
    for (char c : path)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f) return false;
    return !path.empty() && path.front() == '/';
}

// Text of a comment line ("#" then text), trimmed; "" when at most one
// character follows the "#".
std::string_view parse_xmcd_comment(std::string_view line) {
    std::string_view text = line.substr(1);
    return text.size() <= 1 ? std::string_view() : trim_blanks(text);
}

// "\n" a line feed, "\t" a tab, "\\" one backslash, read in one pass so
// that the backslash of "\\" never starts another escape.
std::string decode_xmcd_escapes(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // At the end of the text the next character reads as "\0", so a trailing backslash is kept
        // as it is.
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (value[i] == '\\' && (next == 'n' || next == 't' || next == '\\')) {
            out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
            ++i;
        } else {
            // Any other backslash, as in "\x", is kept along with what follows it.
            out += value[i];
        }
    }
    return out;
}

// KEY=VALUE split at the first "="; false when there is none.
bool split_xmcd_line(std::string_view line, std::string_view& key, std::string& value) {
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    // Only the first "=" splits, so a value may itself contain "=".
    key = line.substr(0, equals);
    value = decode_xmcd_escapes(line.substr(equals + 1));
    return true;
}

// Index of a TTITLEn or EXTTn key; -1 when out of range, so a hostile entry
// cannot make the lists huge.
int track_index(std::string_view digits) {
    int index = decimal_int(digits);
    // A key such as "TTITLE5" gives 5; larger indexes give -1, which append_at ignores.
    return index <= xmcd_last_track_index ? index : -1;
}

void append_at(std::vector<std::string>& list, int index, const std::string& value) {
    if (index < 0) return;
    // Grows only: a lower index later never drops titles read before.
    if (list.size() < size_t(index) + 1) list.resize(size_t(index) + 1);
    // Appends rather than replaces, so a key repeated on several lines continues the same value,
    // as xmcd splits long values.
    list[size_t(index)] += value;
}

// Records which required parts an entry has shown; parse_xmcd_entry refuses the entry unless every
// flag except offsets_section is set.
struct xmcd_seen {
    bool signature = false, offsets_section = false, disc_length = false, submitter = false,
         discid = false, dtitle = false;
};

// One "#" line; false when it makes the whole entry invalid.
bool read_comment(std::string_view text, cddb_disc& disc, xmcd_seen& seen) {
    if (text.substr(0, 4) == "xmcd") {
        seen.signature = true;
    } else if (text.find("Track frame offsets:") != std::string_view::npos) {
        seen.offsets_section = true;
    } else if (text.substr(0, 12) == "Disc length:") {
        seen.offsets_section = false;
        // Skips "Disc length:" and one more character before the number: "Disc length: 2400
        // seconds" gives 2400.
        disc.disc_length = leading_number(text.size() > 13 ? text.substr(13) : std::string_view());
        seen.disc_length = true;
    } else if (text.substr(0, 9) == "Revision:") {
        disc.revision = leading_number(text.substr(9));
    } else if (text.substr(0, 14) == "Submitted via:") {
        std::string_view words = text.substr(14), client, version, comment;
        // Client and version are both required; without them the whole entry is refused.
        if (!next_word(words, client) || !next_word(words, version)) return false;
        disc.submitter = std::string(client);
        disc.submitter_version = std::string(version);
        disc.comment = next_word(words, comment) ? std::string(comment) : std::string();
        seen.submitter = true;
    } else if (seen.offsets_section && !text.empty()) {
        // "150" inside the offsets section adds 150; text that starts without digits adds 0.
        disc.frame_offsets.push_back(leading_number(text));
    }
    return true;
}

void read_key(std::string_view key, const std::string& value, cddb_disc& disc, std::string& play_order,
              xmcd_seen& seen) {
    if (key == "DISCID") {
        // A value shorter than eight characters leaves the id as it was but still counts as seen.
        if (value.size() >= 8) {
            disc_id id = 0;
            // Reads only the first id of a comma-separated list, at most eight characters:
            // "1a2b3c4d,5e6f7a8b" gives 0x1a2b3c4d.
            if (read_hex_id(std::string_view(value).substr(0, value.find(',')).substr(0, 8), id)) disc.id = id;
        }
        seen.discid = true;
    } else if (key == "DTITLE") {
        // Appended like the track titles, so a title split over several DTITLE lines is joined.
        disc.title += value;
        seen.dtitle = true;
    } else if (key == "DYEAR") {
        disc.year = leading_number(value);
    } else if (key == "DGENRE") {
        disc.genre += value;
    } else if (key.substr(0, 6) == "TTITLE") {
        append_at(disc.track_titles, track_index(key.substr(6)), value);
    } else if (key == "EXTD") {
        disc.extended_data += value;
    } else if (key.substr(0, 4) == "EXTT") {
        append_at(disc.extended_tracks, track_index(key.substr(4)), value);
    } else if (key == "PLAYORDER") {
        // Collected whole and split into numbers only after the entry has been accepted.
        play_order += value;
    }
}

}  // namespace

void split_disc_title(const std::string& text, std::string& artist, std::string& title) {
    size_t split = text.find(" / ");
    if (split == std::string::npos) {
        // With no " / ", artist and title both get the whole text.
        artist = title = text;
    } else {
        artist = text.substr(0, split);
        title = text.substr(split + 3);
    }
}

bool is_cddb_list_status(std::string_view text) {
    const int status = reply_status(text);
    // Statuses 210 to 219 open a multi-line list that ends with the terminator.
    return status >= 210 && status <= 219;
}

bool parse_site_line(std::string_view line, cddb_site& site) {
    // Fields are "host protocol port path latitude longitude description", e.g. "host http 80
    // /~cddb/cddb.cgi N048.52 E002.20 description".
    std::string_view rest = line, host, protocol, port, path, latitude, longitude;
    if (!next_word(rest, host) || !next_word(rest, protocol) || !next_word(rest, port) ||
        !next_word(rest, path) || !next_word(rest, latitude) || !next_word(rest, longitude))
        return false;
    std::string_view description = trim_blanks(rest);
    // Only http sites that have a description are kept.
    if (description.empty() || !equal_ignoring_case(protocol, "http")) return false;
    const int port_number = decimal_int(port);
    if (port_number < 1 || port_number > 65535 || !is_host_name(host) || !is_request_path(path))
        return false;
    cddb_site read;
    if (!parse_coordinate(latitude, 'N', 'S', read.north, read.latitude) ||
        !parse_coordinate(longitude, 'E', 'W', read.east, read.longitude))
        return false;
    read.host = std::string(host);
    read.port = port_number;
    read.path = std::string(path);
    read.description = std::string(description);
    // site is changed only when every field has passed.
    site = std::move(read);
    return true;
}

bool parse_match_line(std::string_view line, cddb_match& match) {
    std::string_view rest = line.substr(0, line.find('\n')), category, id_text;
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    size_t blank = rest.find(' ');
    // A blank at the start would leave an empty category.
    if (blank == std::string_view::npos || blank == 0) return false;
    category = rest.substr(0, blank);
    rest.remove_prefix(blank + 1);
    blank = rest.find(' ');
    if (blank == std::string_view::npos) return false;
    id_text = rest.substr(0, blank);
    std::string_view disc_title = rest.substr(blank + 1);
    disc_id id = 0;
    if (!read_hex_id(id_text, id) || disc_title.empty()) return false;

    match.category = std::string(category);
    match.id = id;
    // Splits at the first "/" and trims both sides: "rock 1a2b3c4d Artist / Title" gives artist
    // "Artist" and title "Title"; without a slash the artist is empty.
    size_t slash = disc_title.find('/');
    if (slash == std::string_view::npos) {
        match.artist.clear();
        match.title = std::string(disc_title);
    } else {
        match.artist = std::string(trim_blanks(disc_title.substr(0, slash)));
        match.title = std::string(trim_blanks(disc_title.substr(slash + 1)));
    }
    return true;
}

bool parse_cddb_sites(std::string_view text, cddb_site_list& sites) {
    // The status is checked before clearing, so a non-list reply leaves sites as they were passed
    // in.
    if (!is_cddb_list_status(text)) return false;
    sites.clear();
    line_reader lines(text);
    std::string_view line;
    lines.next(line);  // the status line
    // The list ends at the first empty line or at the end of the text; lines that fail
    // parse_site_line are dropped without failing the list.
    while (lines.next(line) && !line.empty()) {
        cddb_site site;
        if (parse_site_line(line, site)) sites.push_back(std::move(site));
    }
    return true;
}

bool parse_cddb_query(std::string_view text, cddb_match_list& matches) {
    matches.clear();
    if (is_cddb_list_status(text)) {
        line_reader lines(text);
        std::string_view line;
        lines.next(line);
        while (lines.next(line) && !line.empty()) {
            cddb_match match;
            if (parse_match_line(line, match)) matches.push_back(std::move(match));
        }
        // A list whose lines all fail to parse counts as no match.
        return !matches.empty();
    }
    // Status 200 is a single exact match carried on the status line itself, and substr(4) skips
    // "200 ". Any other status gives false with matches cleared.
    if (reply_status(text) == 200 && text.size() >= 6) {
        cddb_match match;
        if (!parse_match_line(text.substr(4), match)) return false;
        matches.push_back(std::move(match));
        return true;
    }
    return false;
}

bool parse_cddb_read(std::string_view text, cddb_disc& disc) {
    if (!is_cddb_list_status(text)) return false;
    size_t first_end = text.find('\n');
    // A status line with no line break carries no entry.
    if (first_end == std::string_view::npos) return false;
    return parse_xmcd_entry(text.substr(first_end + 1), disc);
}

bool parse_xmcd_entry(std::string_view text, cddb_disc& disc) {
    // The disc is reset first, so a refused entry leaves a default disc rather than the previous
    // disc's fields.
    disc = cddb_disc();
    xmcd_seen seen;
    std::string play_order;
    line_reader lines(text);
    std::string_view line;
    // The entry ends at the first empty line.
    while (lines.next(line) && !line.empty()) {
        if (line.front() == '#') {
            if (!read_comment(parse_xmcd_comment(line), disc, seen)) return false;
            continue;
        }
        std::string_view key;
        std::string value;
        if (split_xmcd_line(line, key, value)) read_key(key, value, disc, play_order, seen);
    }
    // Track titles and extended track data must reach the same highest index, e.g. TTITLE0 to
    // TTITLE9 with EXTT0 to EXTT9.
    if (!seen.signature || disc.frame_offsets.empty() || !seen.disc_length || !seen.submitter ||
        !seen.discid || !seen.dtitle || disc.track_titles.size() != disc.extended_tracks.size())
        return false;

    // Copied because split_disc_title writes disc.title while it is still reading the text.
    const std::string disc_title = disc.title;
    split_disc_title(disc_title, disc.artist, disc.title);
    std::string_view order = play_order;
    // "3,1,2" gives 3, 1 and 2: the loop takes each part before a comma, and the line after it
    // takes the last part.
    for (size_t comma; (comma = order.find(',')) != std::string_view::npos; order.remove_prefix(comma + 1))
        disc.play_order.push_back(leading_number(order.substr(0, comma)));
    if (!order.empty()) disc.play_order.push_back(leading_number(order));
    return true;
}

}  // namespace qs
