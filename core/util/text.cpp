/*
 * UTF-8 handling rests on utf8_sequence_length: printable_text and utf8_or_windows_1252 copy each
 * well-formed sequence it finds and send every other byte through windows_1252_character and
 * append_utf8. HTTP dates are written by write_http_date, with format_http_date keeping a
 * per-thread copy of the current second, and read back by decode_http_date through date_reader,
 * which splits the text into runs of digits, letters and separators. replace_all is the base of
 * replace_in_order and join_page_lines, and trim_leading steps parse_tag_attributes past the
 * blanks between pairs. The date cache is the only state kept between calls.
 */
#include "util/text.h"

#include <cstdio>

#include "base/decimal.h"

namespace qs {

char last_char(std::string_view text) { return text.empty() ? '\0' : text.back(); }

void drop_last_char(std::string& text) {
    if (!text.empty()) text.pop_back();
}

// The branch follows the code point's size: 0xE9 takes the two-byte branch and gives C3 A9, 0x20AC
// the three-byte one and gives E2 82 AC.
void append_utf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::string html_escape(std::string_view text) {
    std::string out;
    // Only a lower bound, since entities only make the output longer.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\0': return out;
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\xC2':
            // UTF-8 no-break space; a lone 0xA0 byte belongs to another letter.
            if (i + 1 < text.size() && text[i + 1] == '\xA0') {
                out += "&nbsp;";
                ++i;
            } else {
                out += c;
            }
            break;
        // Every other byte, invalid UTF-8 included, is copied unchanged.
        default: out += c;
        }
    }
    return out;
}

size_t utf8_sequence_length(std::string_view text, size_t pos) {
    // Reads past the end as 0, which no continuation range accepts, so a sequence cut off by the
    // end of the text gives 0.
    auto byte = [&text](size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
    unsigned lead = byte(pos);
    if (pos >= text.size()) return 0;
    if (lead < 0x80) return 1;
    // The second byte's range depends on the lead byte; the others are 80-BF.
    size_t length;
    unsigned low = 0x80, high = 0xBF;
    // Leads C0 and C1 fall to the final else, as they could only start overlong two-byte forms; so
    // do F5 to FF and bare continuation bytes 80 to BF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 with a second byte below A0 would put a code point below 0x800 into three bytes, an
        // overlong form; F0 below 90 does the same for code points below 0x10000.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Example: ED A0 80, a surrogate, fails here because A0 is above 9F.
    if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
    return length;
}

namespace {

// The character of a byte of Windows-1252 (the 8-bit code page of files
// written on Windows): 0x80 to 0x9F from this table, where the five bytes
// the code page leaves undefined stay the control characters of the same
// number; the rest is Latin-1, the byte's own code.
uint32_t windows_1252_character(unsigned char c) {
    static const uint16_t upper_controls[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Indexed by the byte minus 0x80; bytes below 0x80 and from 0xA0 up stand for their own code
    // point.
    return c >= 0x80 && c < 0xA0 ? upper_controls[c - 0x80] : c;
}

// C0 controls, DEL and the C1 range 0x80 to 0x9F.
bool is_control_character(uint32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

}  // namespace

std::string printable_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = utf8_sequence_length(text, pos);
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        // For a well-formed sequence only its lead byte is tested, and a multi-byte lead is never
        // below 0xC2, so escapes fall only on single-byte controls and on the undefined bytes the
        // table leaves as C1 controls.
        const uint32_t code = length == 0 ? windows_1252_character(c) : c;
        if (is_control_character(code)) {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            // The escape shows the byte as it stood in the input, not the mapped code point.
            out += digits[c >> 4];
            out += digits[c & 0xF];
            ++pos;
        } else if (length == 0) {
            append_utf8(out, code);
            ++pos;
        } else {
            out.append(text, pos, length);
            pos += length;
        }
    }
    return out;
}

std::string utf8_or_windows_1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t length = utf8_sequence_length(text, pos);
        if (length > 0) {
            out.append(text, pos, length);
            pos += length;
            continue;
        }
        // One byte is taken per fallback: in "C3 41" the lead has no continuation, so C3 is
        // converted alone and 'A' is copied next.
        append_utf8(out, windows_1252_character(static_cast<unsigned char>(text[pos++])));
    }
    return out;
}

void append_two_digits(std::string& out, int value) {
    // Only the last two decimal digits are kept, so 1994 gives "94"; write_http_date relies on
    // this for the year.
    out += char('0' + value / 10 % 10);
    out += char('0' + value % 10);
}

void append_clock_time(std::string& out, int hours, int minutes, int seconds) {
    append_two_digits(out, hours);
    out += ':';
    append_two_digits(out, minutes);
    out += ':';
    append_two_digits(out, seconds);
}

namespace {

std::string write_http_date(datetime value) {
    int year, month, day, hours, minutes, seconds;
    split_datetime(value, year, month, day, hours, minutes, seconds);
    // By hand, not printf: every response carries one.
    std::string out;
    // 29 is the length of the fixed form, as in "Sun, 06 Nov 1994 08:49:37 GMT".
    out.reserve(29);
    out.append(day_abbreviations[day_of_week(value)]).append(", ");
    append_two_digits(out, day);
    out.append(" ").append(month_abbreviations[month - 1]).append(" ");
    // For 1994: 1994 / 100 = 19 gives "19", then the last two digits of 1994 give "94".
    append_two_digits(out, year / 100);
    append_two_digits(out, year);
    out += ' ';
    append_clock_time(out, hours, minutes, seconds);
    out.append(" GMT");
    return out;
}

}  // namespace

std::string format_http_date(datetime value) {
    // Any negative value, not only -1, means now.
    if (value >= 0) return write_http_date(value);
    // A busy server dates many answers within one second: each thread keeps
    // the last second it wrote, in plain characters (see plugin_api.h on
    // thread-locals).
    thread_local datetime cached_second = -1;
    thread_local char cached_text[32];
    thread_local size_t cached_size = 0;
    const datetime now = now_utc();
    if (now / ms_per_second != cached_second) {
        // copy writes at most 32 bytes and returns how many, so cached_size is 29 for the fixed
        // form; cached_second starts at -1, so a thread's first call always formats.
        cached_size = write_http_date(now).copy(cached_text, sizeof cached_text);
        cached_second = now / ms_per_second;
    }
    return std::string(cached_text, cached_size);
}

namespace {

bool is_date_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_date_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Any printable character other than a digit or letter (',', '-', ':', blank) separates; a control
// byte does not, so it stops the reading.
bool is_date_separator(unsigned char c) {
    return c >= 0x20 && !is_date_digit(c) && !is_date_letter(c);
}

// Reads date tokens from a text, one class of characters at a time.
class date_reader {
public:
    explicit date_reader(std::string_view text) : text_(text) {}

    template <class Pred>
    std::string_view take(Pred pred) {
        // Returns a view into the caller's text, valid only as long as that text.
        size_t start = pos_;
        while (pos_ < text_.size() && pred(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    void skip_separators() { take(is_date_separator); }
    void skip_one() {
        if (pos_ < text_.size()) ++pos_;
    }
    // A run of digits as a number: -1 for an empty or absurdly long run.
    int64_t number() {
        std::string_view digits = take(is_date_digit);
        // At most nine digits keeps the value far inside int64_t; ten or more read as missing.
        if (digits.empty() || digits.size() > 9) return -1;
        return decimal_value(digits);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

datetime decode_http_date(std::string_view text) {
    date_reader in(text);
    // The weekday is skipped unchecked and may be absent, as in "06 Nov 1994".
    in.take(is_date_letter);
    in.skip_separators();
    int64_t day = in.number();
    // A month-first form such as asctime's "Sun Nov  6 ..." stops here, since letters stand where
    // the day's digits are expected.
    if (day < 0) return invalid_datetime;

    in.skip_separators();
    // Only the first three letters count, so a full month name also matches; the comparison with
    // month_abbreviations keeps case.
    std::string_view name = in.take(is_date_letter).substr(0, 3);
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (name == month_abbreviations[m]) month = m + 1;
    if (month == 0) return invalid_datetime;

    in.skip_separators();
    int64_t year = in.number();
    if (year < 0) return invalid_datetime;
    // Two-digit years 0 to 49 become 2000 to 2049 and 50 to 99 become 1950 to 1999, so "94" gives
    // 1994.
    if (year < 50) year += 2000;
    else if (year < 100) year += 1900;

    in.skip_separators();
    int64_t clock[3];
    for (int i = 0; i < 3; ++i) {
        // skip_one steps over the ':' between fields; a missing field reads as 0, so "06 Nov 1994"
        // alone is midnight.
        if (i > 0) in.skip_one();
        int64_t value = in.number();
        clock[i] = value < 0 ? 0 : value;
    }
    // A date that does not exist is no date at all, whatever the time says.
    datetime date = make_date(int(year), month, int(day));
    if (date == invalid_datetime) return invalid_datetime;
    // Text after the seconds, such as " GMT", is never read, so no zone is checked.
    return date + make_time(int(clock[0]), int(clock[1]), int(clock[2]));
}

void replace_all(std::string& text, std::string_view find, std::string_view replacement) {
    if (find.empty()) return;
    size_t pos = text.find(find);
    while (pos != std::string::npos) {
        text.replace(pos, find.size(), replacement);
        // The search resumes after the inserted text: replacing "a" by "aa" in "aa" gives "aaaa"
        // and stops.
        pos = text.find(find, pos + replacement.size());
    }
}

void replace_in_order(std::string& text, std::initializer_list<text_replacement> replacements) {
    // Each pair works on the output of the ones before it, so their order matters.
    for (const text_replacement& r : replacements) replace_all(text, r.find, r.replacement);
}

void join_page_lines(std::string& page) {
    // CR LF goes before LF, or its CR would stay; a lone CR is kept. Only a single blank between
    // tags goes, so ">  <" stays.
    replace_in_order(page, {{"\r\n", ""}, {"\n", ""}, {"> <", "><"}});
}

std::string join_texts(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += between;
        out += parts[i];
    }
    return out;
}

void trim_leading(std::string& text, std::string_view characters) {
    size_t start = text.find_first_not_of(characters);
    // When every character is in the set, the whole text is removed.
    text.erase(0, start == std::string::npos ? text.size() : start);
}

void parse_tag_attributes(std::string_view text, std::string_view marker, tag_attributes& map) {
    size_t found = text.find(marker);
    if (found == std::string_view::npos) return;
    // A copy, because each pair is consumed by erasing it from the front.
    std::string rest(text.substr(found + marker.size()));
    trim_leading(rest, " \t");
    size_t equals;
    while ((equals = rest.find('=')) != std::string::npos) {
        // The name is everything before '=', taken as it stands.
        std::string name = rest.substr(0, equals);
        size_t start = equals + 1;
        size_t end;
        if (start < rest.size() && (rest[start] == '"' || rest[start] == '\'')) {
            char quote = rest[start++];
            end = rest.find(quote, start);
        } else {
            end = rest.find_first_of(" \t", start);
        }
        // An unterminated quote, or an unquoted value with no blank after it, ends at the next
        // '/', then at the next '>'; with neither, the rest is dropped. In `<content name="a b"
        // size=3>`, name gets "a b", and size ends at '>' with "3".
        if (end == std::string::npos) end = rest.find('/', start);
        if (end == std::string::npos) end = rest.find('>', start);
        if (end == std::string::npos) return;
        std::string value = rest.substr(start, end - start);
        // Erasing through end + 1 also removes the closing quote or the delimiter.
        rest.erase(0, end + 1);
        trim_leading(rest, " \t");
        textmap_put(map, name, value);
    }
}

void parse_content_attributes(std::string_view tag, tag_attributes& map) {
    parse_tag_attributes(tag, "<content", map);
}

std::string get_program_version() { return QS_VERSION; }

std::string text_between(std::string_view text, std::string_view start, std::string_view end) {
    size_t begin = text.find(start);
    if (begin == std::string_view::npos) return {};
    begin += start.size();
    // The end marker is searched only after the start marker: "<b>x</b>" with "<b>" and "</b>"
    // gives "x".
    size_t stop = text.find(end, begin);
    if (stop == std::string_view::npos) return {};
    return std::string(text.substr(begin, stop - begin));
}

// A text of only separators, such as "/" or "\", becomes "".
void strip_trailing_slashes(std::string& text) {
    while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
}

void ensure_leading_slash(std::string& text) {
    // An empty text stays empty.
    if (!text.empty() && text.front() != '/') text.insert(text.begin(), '/');
}

void split_url_path(std::string_view path, std::vector<std::string>& segments) {
    segments.clear();
    // One leading '/' goes here and later empty segments are skipped in the loop: "/a/./b/../c"
    // gives a and c, "/../x" gives x.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.emplace_back(segment);
    }
}

std::string format_duration(int seconds) {
    // 3725 gives "1:02:05"; hours do not wrap, so 90000 gives "25:00:00".
    if (seconds < 0) seconds = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", seconds / 3600, seconds % 3600 / 60,
                  seconds % 60);
    return buffer;
}

std::string prettify_label(std::string_view label) {
    // A label with no separator keeps its case: "STARWARS" stays upper case.
    if (label.find_first_of("_ ") == std::string_view::npos) return std::string(label);
    std::string out = to_lower_ascii(label);
    bool upper_next = true;
    for (char& c : out) {
        if (c == '_') c = ' ';
        if (upper_next) {
            // The first character and each one after a blank are upper-cased, the rest stay
            // lowered: "STAR_WARS_2" becomes "star wars 2", then "Star Wars 2".
            c = ascii_upper(c);
            upper_next = false;
        } else if (c == ' ') {
            upper_next = true;
        }
    }
    return out;
}

}  // namespace qs
