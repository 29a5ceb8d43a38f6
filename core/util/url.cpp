/*
 * Splits URLs into url_parts and writes them back, percent-encoding and decoding their text with
 * 256-bit byte sets that are built once, on first use. parse_url reads the scheme, user info, host
 * and port, then hands the rest to parse_url_path, which decodes the path, params, query and
 * fragment. build_url reverses this and encodes each part with its own set. The query helpers at
 * the end read name=value pairs into text maps, and hide_token_values masks token fields in text
 * meant for display.
 */
#include "util/url.h"

#include <climits>

namespace qs {

namespace {

// The bytes a scheme may hold here are ASCII letters, digits, '-' and '.'. '+' is not among them,
// so has_url_scheme and parse_url do not read "svn+ssh:" as a scheme.
const char_set& scheme_chars() {
    static const char_set set = [] {
        char_set s;
        for (int c = '0'; c <= '9'; ++c) s.set(c);
        for (int c = 'A'; c <= 'Z'; ++c) s.set(c);
        for (int c = 'a'; c <= 'z'; ++c) s.set(c);
        s.set('-');
        s.set('.');
        return s;
    }();
    return set;
}

// Encoded in user, password and, through param_unsafe_chars, in params, query and fragment:
// control bytes, space, every byte from 0x7F up, and the delimiters on the string line.
const char_set& unsafe_chars() {
    static const char_set set = [] {
        char_set s;
        for (int c = 0x00; c <= 0x20; ++c) s.set(c);
        for (int c = 0x7F; c <= 0xFF; ++c) s.set(c);
        // A string_view built from a literal stops before its terminating NUL, so only the listed
        // bytes are added here; NUL is already set by the first loop.
        for (unsigned char c : std::string_view("%:/@?#;<>+'\\\"")) s.set(c);
        return s;
    }();
    return set;
}

// The path set is unsafe_chars with '/' left literal, so segments keep their separators, and with
// '&' encoded as well.
const char_set& path_unsafe_chars() {
    static const char_set set = [] {
        char_set s = unsafe_chars();
        s.reset('/');
        s.set('&');
        return s;
    }();
    return set;
}

// A copy of unsafe_chars taken at first use, so it holds the same bytes in storage of its own.
const char_set& param_unsafe_chars() {
    static const char_set set = unsafe_chars();
    return set;
}

const char_set& path_delimiters() {
    static const char_set set = [] {
        char_set s;
        // The explicit length 4 is what makes the leading NUL part of the view; without it the
        // view would be empty.
        for (unsigned char c : std::string_view("\0#?;", 4)) s.set(c);
        return s;
    }();
    return set;
}

// Unlike unsafe_chars, this set leaves bytes 0x80 and up alone, so UTF-8 text in a tag value
// passes unencoded.
const char_set& tag_value_chars() {
    static const char_set set = [] {
        char_set s;
        for (int c = 0x00; c <= 0x20; ++c) s.set(c);
        s.set(0x7F);
        for (unsigned char c : std::string_view("%\"'<>$")) s.set(c);
        return s;
    }();
    return set;
}

// Accepts upper- and lower-case digits alike; any other byte gives -1.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Byte of the escape "%XY" whose digits are x and y, or -1 when they are not
// hexadecimal: such an escape stays as written.
int escape_value(char x, char y) {
    int high = hex_value(x), low = hex_value(y);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

std::string decoded(std::string_view text, bool plus_as_blank) {
    std::string out;
    url_decode_range(text.data(), text.data() + text.size(), plus_as_blank, out);
    return out;
}

// The cast keeps a byte above 0x7F from turning into a huge index when char is signed, where
// bitset::test would throw std::out_of_range.
bool in_set(const char_set& set, char c) { return set.test(static_cast<unsigned char>(c)); }

}  // namespace

// Each reference aliases the function-local static, so, for example, url_path_unsafe_chars and
// url_encode use the very same set.
const char_set& url_scheme_chars = scheme_chars();
const char_set& url_unsafe_chars = unsafe_chars();
const char_set& url_path_unsafe_chars = path_unsafe_chars();
const char_set& url_param_unsafe_chars = param_unsafe_chars();
const char_set& url_path_delimiters = path_delimiters();
const char_set& tag_value_unsafe_chars = tag_value_chars();

// Masks a value only when the field follows '?', '&' or ';', and only up to the next '&', '#',
// ';', '?', blank or quote. For example, "/x?a=1&token=abc#f" becomes "/x?a=1&token=...#f". The
// next search starts one byte past the field, and "..." holds no field, so the loop ends.
std::string hide_token_values(std::string_view text) {
    std::string out(text);
    for (size_t at = out.find(token_field); at != std::string::npos; at = out.find(token_field, at + 1)) {
        // A field of a query or of path parameters, not "xtoken=".
        if (at == 0 || std::string_view("?&;").find(out[at - 1]) == std::string_view::npos) continue;
        size_t value = at + token_field.size();
        size_t end = out.find_first_of("&#;? \"", value);
        if (end == std::string::npos) end = out.size();
        out.replace(value, end - value, "...");
    }
    return out;
}

// True when one or more scheme bytes are followed directly by ':'. "http:x" gives true, while ":x"
// and "c" give false; "C:/" also gives true, since one letter is enough.
bool has_url_scheme(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && in_set(scheme_chars(), text[i])) ++i;
    return i > 0 && i < text.size() && text[i] == ':';
}

// Each byte in the set becomes '%' and two upper-case hex digits, high nibble first: a blank
// (0x20) gives "%20". The reserve is only a lower bound, since each encoded byte adds two more.
std::string url_encode_set(std::string_view text, const char_set& set) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (in_set(set, c)) {
            unsigned char byte = static_cast<unsigned char>(c);
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string url_encode(std::string_view text) { return url_encode_set(text, path_unsafe_chars()); }

// Starts from all 256 bytes and clears the unreserved ones, then those of also_kept.
char_set all_but_unreserved(std::string_view also_kept) {
    char_set set;
    set.set();
    for (int c = '0'; c <= '9'; ++c) set.reset(c);
    for (int c = 'A'; c <= 'Z'; ++c) set.reset(c);
    for (int c = 'a'; c <= 'z'; ++c) set.reset(c);
    for (unsigned char c : std::string_view("-._~")) set.reset(c);
    for (unsigned char c : also_kept) set.reset(c);
    return set;
}

std::string url_encode_component(std::string_view text) {
    static const char_set reserved = all_but_unreserved("");
    return url_encode_set(text, reserved);
}

// Returns 0 for any other scheme, so build_url then writes every nonzero port. The comparison is
// case-sensitive, and build_url lowers the scheme first.
int default_port(std::string_view scheme) {
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    if (scheme == "ftp") return 21;
    return 0;
}

void clear_url_parts(url_parts& parts) { parts = url_parts(); }

// Replaces out with the decoded range. '+' becomes a blank only with plus_as_blank, and "%XY"
// becomes its byte. A '%' followed by non-hex digits is kept, and the scan goes on at the next
// byte: "a%41%zz+" gives "aA%zz+" when plus_as_blank is off.
void url_decode_range(const char* begin, const char* end, bool plus_as_blank, std::string& out) {
    out.clear();
    for (const char* p = begin; p < end; ++p) {
        char c = *p;
        if (c == '+' && plus_as_blank) {
            out += ' ';
        } else if (c == '%') {
            if (end - p < 3) return;  // an incomplete escape ends the text
            int byte = escape_value(p[1], p[2]);
            if (byte < 0) {
                out += c;
            } else {
                out += char(byte);
                p += 2;
            }
        } else {
            out += c;
        }
    }
}

void parse_url(std::string_view text, url_parts& parts) {
    clear_url_parts(parts);
    size_t i = 0;
    while (i < text.size() && in_set(scheme_chars(), text[i])) ++i;
    // Without "://" right after the scheme bytes ("mailto:x", "/path"), parts stay as cleared. An
    // empty scheme passes, as in "://host".
    if (text.substr(i, 3) != "://") return;
    std::string scheme = decoded(text.substr(0, i), false);
    for (char& c : scheme) c = ascii_lower(c);
    parts.scheme = scheme;

    std::string_view rest = text.substr(i + 3);
    size_t slash = rest.find('/');
    // User info is sought only before the first '/', so an '@' in the path is not taken for it.
    size_t at = rest.substr(0, slash).find('@');
    if (at != std::string_view::npos) {
        std::string_view user_info = rest.substr(0, at);
        // The password runs from the first ':' on, so it may itself contain colons. With no ':',
        // substr(0, npos) below takes the whole user info as the user.
        size_t colon = user_info.find(':');
        if (colon != std::string_view::npos) {
            parts.password = decoded(user_info.substr(colon + 1), false);
            parts.has_password = true;
        }
        parts.user = decoded(user_info.substr(0, colon), false);
        rest.remove_prefix(at + 1);
    } else if (parts.scheme == "ftp") {
        parts.user = "ftp";
        parts.password = "qsguest@";
        parts.has_password = true;
    }

    // The slash is found again because removing the user info shifted rest.
    slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // An IPv6 literal keeps its brackets and the colons inside them.
    size_t host_end = !authority.empty() && authority.front() == '[' ? authority.find(']') : 0;
    size_t colon = authority.find(':', host_end == std::string_view::npos ? 0 : host_end);
    parts.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
        int port = 0;
        // Reads digits until the first non-digit. A value that would pass INT_MAX stays at INT_MAX
        // instead of overflowing, and "host:" with no digits gives 0, the same as no port.
        for (size_t k = colon + 1; k < authority.size(); ++k) {
            char c = authority[k];
            if (c < '0' || c > '9') break;
            port = port > (INT_MAX - 9) / 10 ? INT_MAX : port * 10 + (c - '0');
        }
        parts.port = port;
    }
    // Drops the authority and its '/', so parse_url_path gets a path without its leading slash.
    // Only http and https put that slash back.
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    parse_url_path(rest, parts);
}

// The path runs to the first NUL, '#', '?' or ';'. Each later delimiter opens a part that runs to
// the next one, and a later part of the same kind replaces an earlier one. For example,
// "a/b;p?q=1+2#f" gives path "a/b", params "p", query "q=1 2" and fragment "f".
void parse_url_path(std::string_view text, url_parts& parts) {
    const char_set& delimiters = path_delimiters();
    size_t pos = 0;
    while (pos < text.size() && !in_set(delimiters, text[pos])) ++pos;
    std::string path = decoded(text.substr(0, pos), false);
    // A web path always starts at the root ("~user" paths aside).
    bool web = parts.scheme == "http" || parts.scheme == "https";
    // "index.html" becomes "/index.html" and an empty path becomes "/", while "~user" stays as it
    // is.
    if (web && (path.empty() || (path[0] != '/' && path[0] != '~'))) path.insert(path.begin(), '/');
    parts.path = std::move(path);
    // A NUL ends the text like the end of a C string.
    while (pos < text.size() && text[pos] != '\0') {
        char delimiter = text[pos];
        size_t next = pos + 1;
        while (next < text.size() && !in_set(delimiters, text[next])) ++next;
        std::string_view part = text.substr(pos + 1, next - pos - 1);
        if (delimiter == '#') parts.fragment = decoded(part, false);
        else if (delimiter == ';') parts.params = decoded(part, false);
        else parts.query = decoded(part, true);
        pos = next;
    }
}

std::string build_url(const url_parts& parts) {
    std::string scheme = parts.scheme.empty() ? std::string("http") : parts.scheme;
    for (char& c : scheme) c = ascii_lower(c);
    if (!scheme.empty() && scheme.back() == ':') scheme.pop_back();

    std::string out = scheme + "://";
    // User info is written only when the user is non-empty, so a password without a user is left
    // out.
    if (!parts.user.empty()) {
        out += url_encode_set(parts.user, unsafe_chars());
        if (parts.has_password) {
            out += ':';
            out += url_encode_set(parts.password, unsafe_chars());
        }
        out += '@';
    }
    out += parts.host;
    if (parts.port != 0 && parts.port != default_port(scheme)) out += ':' + std::to_string(parts.port);
    // The slash after the host is always written. A path's own leading '/' is dropped so it is not
    // doubled; for ftp it is kept, written as "%2F".
    out += '/';
    std::string_view path = parts.path;
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
        if (scheme == "ftp") out += "%2F";
    }
    out += url_encode_set(path, path_unsafe_chars());
    // The param set encodes '+', so a blank that came from '+' in a query goes back out as "%20".
    // '=' and '&' stay literal.
    const char_set& param_set = param_unsafe_chars();
    if (!parts.params.empty()) out += ';' + url_encode_set(parts.params, param_set);
    if (!parts.query.empty()) out += '?' + url_encode_set(parts.query, param_set);
    if (!parts.fragment.empty()) out += '#' + url_encode_set(parts.fragment, param_set);
    return out;
}

// Each search resumes one byte past the byte just written, so "%2541" becomes "%41", not "A". An
// escape with non-hex digits is skipped. A '%' within the last two bytes stops decoding and stays
// as written.
void percent_decode(std::string& text) {
    size_t pos = text.find('%');
    while (pos != std::string::npos) {
        if (text.size() - pos < 3) return;
        int byte = escape_value(text[pos + 1], text[pos + 2]);
        if (byte < 0) {
            pos = text.find('%', pos + 1);
            continue;
        }
        text.replace(pos, 3, 1, char(byte));
        pos = text.find('%', pos + 1);
    }
}

namespace {

// A form's query (plus_as_blank) keeps its emptied fields: "" is a value
// the user gave, not a missing one.
template <class Map>
void parse_query_into(std::string_view uri, Map& map, bool form = false) {
    // Pairs are read after the first '?' while a '=' remains; a trailing piece with no '=' is
    // dropped. Names are not decoded, and text before the '=' that holds an '&' is part of the
    // name: "?a&b=1" gives the name "a&b".
    size_t question = uri.find('?');
    if (question == std::string_view::npos) return;
    std::string_view rest = uri.substr(question + 1);
    size_t equals;
    while ((equals = rest.find('=')) != std::string_view::npos) {
        std::string_view name = rest.substr(0, equals);
        size_t amp = rest.find('&', equals + 1);
        std::string value(rest.substr(equals + 1, amp == std::string_view::npos ? std::string_view::npos
                                                                                : amp - equals - 1));
        // Turning '+' into a blank before percent-decoding keeps an encoded "%2B" as a literal
        // '+'.
        if (form)
            for (char& c : value)
                if (c == '+') c = ' ';
        percent_decode(value);
        // A form field seen again overwrites the earlier value. The other maps go through
        // textmap_put, whose rule decides what happens to repeats.
        if (form) map.insert_or_assign(std::string(name), std::move(value));
        else textmap_put(map, name, value);
        rest.remove_prefix(amp == std::string_view::npos ? rest.size() : amp + 1);
    }
}

}  // namespace

void parse_query_string(std::string_view uri, textmap& map) { parse_query_into(uri, map); }
void parse_query_string(std::string_view uri, exact_textmap& map) { parse_query_into(uri, map); }
void parse_form_query(std::string_view uri, textmap& map) { parse_query_into(uri, map, true); }

}  // namespace qs
