/*
 * Filters HTML from an outside page down to a fixed subset the box can show, piece by piece as the
 * page arrives. feed hands each piece to process, a state machine over mode_ (text, markup,
 * comment, bogus declaration, raw text). A construct cut by the end of a piece is kept in carry_
 * and read again with the next piece, and finish handles what is left. Tags are scanned into
 * attribute spans and written back only for elements and attributes of the sorted tables, with
 * href and src rebuilt by keep_address; filter_outside_html filters a whole page in one call.
 */
#include "util/outside_html.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

#include "base/textmap.h"
#include "util/text.h"
#include "util/web_address.h"

namespace qs {

namespace {

constexpr size_t npos = std::string_view::npos;
// A tag longer than this is read to its end and dropped (no real page has one).
constexpr size_t max_tag_size = 64 * 1024;

// Sorted and in lower case (name_table below).
constexpr std::string_view kept_elements[] = {
    "a",     "abbr", "acronym", "address", "b",      "bdi",   "bdo",    "big",    "blockquote", "br",
    "caption", "center", "cite", "code",  "col",    "colgroup", "dd",  "del",    "dfn",        "div",
    "dl",    "dt",   "em",      "font",    "h1",     "h2",    "h3",     "h4",     "h5",         "h6",
    "hr",    "i",    "img",     "ins",     "kbd",    "li",    "mark",   "nobr",   "ol",         "p",
    "pre",   "q",    "s",       "samp",    "small",  "span",  "strike", "strong", "sub",        "sup",
    "table", "tbody", "td",     "tfoot",   "th",     "thead", "tr",     "tt",     "u",          "ul",
    "var",   "wbr",
};
// Also sorted for name_table; an attribute's index in this table picks its bit in the written set
// of write_attributes.
constexpr std::string_view kept_attributes[] = {
    "abbr",    "align", "alt",  "bgcolor", "border",  "cellpadding", "cellspacing", "char",   "charoff",
    "clear",   "color", "colspan", "compact", "dir",  "face",        "headers",     "height", "hspace",
    "lang",    "noshade", "nowrap", "rowspan", "scope", "size",      "span",        "start",  "summary",
    "title",   "type",  "valign", "value",  "vspace", "width",
};
// Sorting matters because name_table stops at the first name with another first letter.
static_assert(std::is_sorted(std::begin(kept_elements), std::end(kept_elements)));
static_assert(std::is_sorted(std::begin(kept_attributes), std::end(kept_attributes)));
// Elements whose text the browser reads up to their end tag without tags:
// the first ones go with their text, the last ones show it.
constexpr std::string_view dropped_text_elements[] = {"iframe", "noembed", "noframes", "script",
                                                      "style",  "textarea", "title"};
constexpr std::string_view kept_text_elements[] = {"plaintext", "xmp"};

// A sorted table of lower-case names, looked up by their first letter: a
// name's place in it, -1 when it is not there. Every tag and attribute of a
// page is looked up, so it must be quick.
template <size_t N>
class name_table {
public:
    // Walking backwards leaves first_ holding the lowest index of each first letter, e.g.
    // first_['a'] = 0 ("a") and first_['b'] = 4 ("b") for kept_elements.
    explicit name_table(const std::string_view (&names)[N]) : names_(names) {
        for (size_t i = N; i-- > 0;) first_[static_cast<unsigned char>(names[i][0])] = int(i);
    }
    int find(std::string_view name) const {
        if (name.empty()) return -1;
        int at = first_[static_cast<unsigned char>(name[0])];
        if (at < 0) return -1;
        // Names sharing a first letter are adjacent, so the scan ends at the first name with
        // another letter; e.g. "br" is compared with b, bdi, bdo, big, blockquote and then br.
        for (size_t i = size_t(at); i < N && names_[i][0] == name[0]; ++i)
            if (names_[i] == name) return int(i);
        return -1;
    }

private:
    // A reference to the array, which must outlive the table; the tables below refer to static
    // arrays.
    const std::string_view (&names_)[N];
    std::array<int, 256> first_ = make_unset();
    static std::array<int, 256> make_unset() {
        std::array<int, 256> unset;
        unset.fill(-1);
        return unset;
    }
};

const name_table<std::size(kept_elements)> kept_element_table(kept_elements);
const name_table<std::size(kept_attributes)> kept_attribute_table(kept_attributes);
template <size_t N>
bool contains(const std::string_view (&table)[N], std::string_view name) {
    return std::find(std::begin(table), std::end(table), name) != std::end(table);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// A name in lower case, kept on the stack: a longer one is no name of the
// tables and reads as empty.
class lowered {
public:
    explicit lowered(std::string_view name) {
        // A name of more than 16 bytes leaves size_ at 0, and find returns -1 for an empty name,
        // so such a name matches nothing.
        if (name.size() > sizeof buffer_) return;
        for (size_t i = 0; i < name.size(); ++i) buffer_[i] = lower(name[i]);
        size_ = name.size();
    }
    std::string_view text() const { return {buffer_, size_}; }

private:
    char buffer_[16];
    size_t size_ = 0;
};

// An attribute value inside double quotes: nothing in it ends the value or
// opens a tag.
void append_escaped(std::string& out, std::string_view value) {
    while (!value.empty()) {
        size_t special = value.find_first_of("\"<>");
        out.append(value.substr(0, special));
        if (special == npos) return;
        out += value[special] == '"' ? "&quot;" : value[special] == '<' ? "&lt;" : "&gt;";
        value.remove_prefix(special + 1);
    }
}

// An attribute value as the browser hands it to the URL parser: numeric
// references and the usual named ones decoded. Another named reference stays
// as written, and is written back escaped, so the browser reads it as the
// filter did.
std::string decode_references(std::string_view value) {
    // Numeric references need at least one digit and may lack the ';', e.g. "&#x41;" and "&#65"
    // both give "A". Of named ones only amp, lt, gt, quot and apos are decoded, and only with
    // their ';'.
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out += value[i];
            continue;
        }
        size_t j = i + 1;
        if (j < value.size() && value[j] == '#') {
            ++j;
            bool hex = j < value.size() && (value[j] == 'x' || value[j] == 'X');
            if (hex) ++j;
            size_t digits = j;
            long code = 0;
            for (; j < value.size(); ++j) {
                char d = lower(value[j]);
                int digit = is_digit(d) ? d - '0' : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10 : -1;
                if (digit < 0) break;
                // The cap at 0x110000 keeps a long run of digits from overflowing, and the check
                // below treats that value as invalid.
                code = std::min(code * (hex ? 16 : 10) + digit, 0x110000L);
            }
            // "&#" or "&#x" without digits keeps the '&', and the bytes after it are copied by
            // later steps.
            if (j == digits) {
                out += '&';
                continue;
            }
            if (j < value.size() && value[j] == ';') ++j;
            // Zero, surrogate halves and values past the last code point become U+FFFD.
            bool valid = code > 0 && code < 0x110000 && (code < 0xD800 || code > 0xDFFF);
            append_utf8(out, valid ? uint32_t(code) : 0xFFFD);
            // One before j, since the loop's ++i then lands on j.
            i = j - 1;
            continue;
        }
        size_t end = value.find(';', j);
        std::string_view name = end == npos ? std::string_view() : value.substr(j, end - j);
        static const std::pair<std::string_view, char> named[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        const auto* found = std::find_if(std::begin(named), std::end(named), [&](const auto& n) { return n.first == name; });
        if (found == std::end(named)) {
            out += '&';
            continue;
        }
        out += found->second;
        // The loop's ++i resumes after the ';'.
        i = end;
    }
    return out;
}

// A byte an address keeps as it is (blanks and control bytes are looked at
// later).
bool is_plain_url_byte(char c) {
    // Bytes that are not plain are percent-encoded by keep_address, except tab and line breaks,
    // which it drops; other control bytes count as plain here and are rejected there.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && c != '\t' && c != '\n' && c != '\r' && c != '"' && c != '<' && c != '>' && c != '`';
}

// A path under one of the page's picture folders, with nothing a browser
// would read as another folder ("..", "//", a backslash or an escape).
bool is_picture_folder_path(std::string_view url, const std::vector<std::string>& folders) {
    // Example: with a folder "/pictures/", "/pictures/a/b.jpg" passes, "/pictures/../x" fails on
    // "/.", "/pictures/.x" on its leading dot and "/pictures/%2e" on the '%'.
    for (const std::string& folder : folders) {
        if (folder.empty() || url.substr(0, folder.size()) != folder) continue;
        std::string_view rest = url.substr(folder.size());
        bool plain = std::all_of(rest.begin(), rest.end(), [](char c) {
            return is_letter(c) || is_digit(c) || c == '.' || c == '_' || c == '-' || c == '/';
        });
        if (plain && rest.find("/.") == npos && rest.find("//") == npos && (rest.empty() || rest[0] != '.'))
            return true;
    }
    return false;
}

}  // namespace

outside_html_filter::outside_html_filter(outside_page_rules rules)
    : rules_(std::move(rules)), base_(rules_.base_url) {}

// Both change together: rules_.base_url decides whether a relative address may be resolved at all,
// base_ resolves it.
void outside_html_filter::set_base_url(const std::string& url) {
    rules_.base_url = url;
    base_.set(url);
}

// Whether an href (link true) or img src survives, with the address to write left in `address`.
// decoded_ and url_ are members reused from call to call. A fragment is kept for a link only; a
// relative address without a base only as a picture under a picture folder; anything else is
// resolved against the base, a relative link then gets the link prefix, and every other address is
// kept only when leads_inside is false for its host.
bool outside_html_filter::keep_address(std::string_view value, bool link, std::string& address) {
    std::string_view text = value;
    if (value.find('&') != npos) {
        decoded_ = decode_references(value);
        text = decoded_;
    }
    // Tabs and line breaks are dropped, and the bytes a browser would encode
    // are encoded, as the browser does.
    std::string& url = url_;
    url.clear();
    while (!text.empty()) {
        size_t plain = 0;
        while (plain < text.size() && is_plain_url_byte(text[plain])) ++plain;
        url.append(text.substr(0, plain));
        if (plain == text.size()) break;
        auto byte = static_cast<unsigned char>(text[plain]);
        if (byte != '\t' && byte != '\n' && byte != '\r') {
            static const char hex[] = "0123456789ABCDEF";
            url += '%';
            // Example: byte 0xC3 becomes "%C3", a '"' becomes "%22".
            url += hex[byte >> 4];
            url += hex[byte & 15];
        }
        text.remove_prefix(plain + 1);
    }
    // Bytes up to 0x20 are cut at both ends, e.g. "  /a.png " becomes "/a.png".
    size_t first = 0, last = url.size();
    while (first < last && static_cast<unsigned char>(url[first]) <= 0x20) ++first;
    while (last > first && static_cast<unsigned char>(url[last - 1]) <= 0x20) --last;
    url.erase(last);
    url.erase(0, first);
    if (url.empty()) return false;
    // Control bytes left after encoding, 0x7F and a backslash drop the whole address.
    for (char c : url)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    // After a replacement `blank` points at the '%', so the next search starts there and finds the
    // next space.
    for (size_t blank = url.find(' '); blank != npos; blank = url.find(' ', blank)) url.replace(blank, 1, "%20");
    // A fragment stays on this page and needs no host check; an img src of "#x" is dropped.
    if (url[0] == '#') {
        address = url;
        return link;
    }

    bool absolute = is_absolute_address(url);
    // Without a base, a relative address can be neither resolved nor checked.
    if (!absolute && rules_.base_url.empty()) {
        address = url;
        return !link && is_picture_folder_path(url, rules_.picture_folders);
    }
    // Without a base, a scheme-relative "//host/x" has no scheme to inherit, so it is read as
    // http.
    if (url.compare(0, 2, "//") == 0 && rules_.base_url.empty()) url.insert(0, "http:");
    // An address base_ cannot resolve is dropped; host_ receives the host it leads to.
    if (!base_.resolve(url, address, host_)) return false;
    // A link the page names relatively goes through the relay, which checks
    // where it connects; anything else is fetched by the browser itself.
    if (link && !absolute && !rules_.link_prefix.empty()) {
        address.insert(0, rules_.link_prefix);
        return true;
    }
    return !leads_inside(host_);
}

std::string outside_html_filter::feed(std::string_view piece) {
    std::string out;
    feed(piece, out);
    return out;
}

// Each call may end inside any construct; the state needed to go on lives in mode_, tag_state_,
// scanned_ and carry_.
void outside_html_filter::feed(std::string_view piece, std::string& out) {
    // NUL bytes never reach the page.
    std::string without_nul;
    if (std::memchr(piece.data(), '\0', piece.size())) {
        without_nul.reserve(piece.size());
        for (char c : piece)
            if (c != '\0') without_nul += c;
        piece = without_nul;
    }
    // A tag that ran past max_tag_size lost its bytes; scan_tag goes on in the same tag_state_
    // over the new piece until its '>'. The one placeholder attribute receives the spans written
    // by states that use attributes_.back(); those spans mean nothing and are cleared.
    if (overlong_) {
        // Its parts are not kept: a stand-in attribute takes what is read.
        attributes_.assign(1, attribute_span());
        size_t end = scan_tag(piece, 0);
        attributes_.clear();
        if (end == npos) return;
        overlong_ = false;
        mode_ = mode::text;
        // A start tag of a raw-text element still switches to raw text, e.g. an overlong script
        // tag, so its content is not read as markup; the name comes from overlong_name_ since
        // carry_ is gone.
        if (!end_tag_) enter_raw_text(overlong_name_);
        piece.remove_prefix(end + 1);
    }
    // process sets kept_from to the start of an unfinished construct; that tail is carried and,
    // with the next piece appended, read again from its start, scanned_ telling read_markup how
    // much of a tag was already scanned.
    size_t kept_from = npos;
    if (carry_.empty()) {
        process(piece, false, out, kept_from);
        if (kept_from != npos) carry_.assign(piece.substr(kept_from));
    } else {
        std::string buffer = std::move(carry_);
        carry_.clear();
        buffer.append(piece);
        process(buffer, false, out, kept_from);
        if (kept_from != npos) {
            buffer.erase(0, kept_from);
            carry_ = std::move(buffer);
        }
    }
    // A tag still open past max_tag_size is given up: its name is kept when scanning got past it,
    // carry_ is dropped so memory stays bounded, and the rest of the tag is skipped at the start
    // of the next pieces.
    if (mode_ == mode::markup && carry_.size() > max_tag_size) {
        overlong_ = true;
        overlong_name_ = tag_state_ == tag_state::name
                             ? std::string()
                             : to_lower_ascii(std::string_view(carry_).substr(name_begin_, name_end_ - name_begin_));
        carry_.clear();
        attributes_.clear();
    }
}

// The carried tail is read with at_end true: a lone '<' becomes "&lt;", an unfinished tag or
// comment is dropped. Then the state is text again and a new page can be fed.
std::string outside_html_filter::finish() {
    std::string out;
    if (!overlong_ && !carry_.empty()) {
        size_t kept_from = npos;
        process(carry_, true, out, kept_from);
    }
    carry_.clear();
    overlong_ = false;
    mode_ = mode::text;
    return out;
}

// Each reader returns where the next one starts, or npos when it needs bytes past the buffer; with
// at_end the rest is discarded instead of kept.
void outside_html_filter::process(std::string_view buffer, bool at_end, std::string& out, size_t& kept_from) {
    size_t at = 0;
    while (at < buffer.size()) {
        size_t next = npos;
        switch (mode_) {
            case mode::text: next = read_text(buffer, at, out); break;
            case mode::markup: next = read_markup(buffer, at, at_end, out); break;
            case mode::comment: next = read_comment(buffer, at); break;
            case mode::bogus: {
                // A declaration or processing instruction is skipped up to its '>', writing
                // nothing; without one the whole buffer is skipped and the mode stays bogus for
                // the next piece.
                const void* close = std::memchr(buffer.data() + at, '>', buffer.size() - at);
                next = close ? size_t(static_cast<const char*>(close) - buffer.data()) + 1 : buffer.size();
                if (close) mode_ = mode::text;
                break;
            }
            case mode::dropped_text:
            case mode::kept_text: next = read_raw_text(buffer, at, at_end, out); break;
        }
        if (next == npos) {
            if (at_end) return;  // an unfinished construct at the end of the page goes
            kept_from = at;
            return;
        }
        at = next;
    }
}

// Text is copied as it is up to the next '<'; scanned_ = 1 tells read_markup that only the '<' has
// been seen.
size_t outside_html_filter::read_text(std::string_view buffer, size_t at, std::string& out) {
    const void* found = std::memchr(buffer.data() + at, '<', buffer.size() - at);
    size_t lt = found ? size_t(static_cast<const char*>(found) - buffer.data()) : buffer.size();
    out.append(buffer.data() + at, lt - at);
    if (found) {
        mode_ = mode::markup;
        scanned_ = 1;
    }
    return lt;
}

size_t outside_html_filter::read_markup(std::string_view buffer, size_t at, bool at_end, std::string& out) {
    std::string_view tag = buffer.substr(at);
    if (scanned_ == 1) {
        if (tag.size() < 2) {
            if (!at_end) return npos;
            out += "&lt;";  // a '<' that ends the page is text
            mode_ = mode::text;
            return buffer.size();
        }
        char c = tag[1];
        if (is_letter(c)) {
            start_tag(false, 1);
        } else if (c == '/') {
            // "</" at the very end of the page is dropped; "</>" is skipped outright, and "</"
            // before a non-letter starts a bogus construct up to its '>'.
            if (tag.size() < 3) return at_end ? buffer.size() : npos;
            if (is_letter(tag[2])) {
                start_tag(true, 2);
            } else {
                mode_ = tag[2] == '>' ? mode::text : mode::bogus;
                return at + (tag[2] == '>' ? 3 : 2);
            }
        } else if (c == '!') {
            // "<!--" opens a comment ("<!-->" and "<!--->" end at once); any
            // other "<!" a declaration, up to '>'.
            constexpr std::string_view opening = "<!--";
            size_t common = std::min(tag.size(), opening.size());
            if (tag.substr(0, common) == opening.substr(0, common)) {
                // Examples: "<!-->" ends at once, after 5 bytes, "<!--->" after 6; anything else
                // opens a comment after the 4 bytes of "<!--".
                if (tag.size() < 6 && !at_end) return npos;  // "<!--" and two more decide
                // At the end of the page, a start shorter than "<!--", such as "<!-", is dropped.
                if (tag.size() < 4) return buffer.size();
                mode_ = mode::text;
                if (tag.substr(4, 1) == ">") return at + 5;
                if (tag.substr(4, 2) == "->") return at + 6;
                mode_ = mode::comment;
                return at + 4;
            }
            // Any other "<!", such as a DOCTYPE, is skipped up to its '>'.
            mode_ = mode::bogus;
            return at + 2;
        } else if (c == '?') {
            mode_ = mode::bogus;
            return at + 2;
        } else {
            out += "&lt;";  // a '<' that opens nothing is text, and stays text
            mode_ = mode::text;
            return at + 1;
        }
    }
    // scan_tag resumes at scanned_, the offset in this tag an earlier piece reached, in the
    // tag_state_ left there.
    size_t end = scan_tag(tag, scanned_);
    if (end == npos) {
        scanned_ = tag.size();
        if (at_end) return buffer.size();
        return npos;
    }
    mode_ = mode::text;
    // A tag that ended but is longer than max_tag_size is not written; only its switch to raw text
    // is kept.
    if (end <= max_tag_size) {
        write_tag(tag.substr(0, end + 1), out);
    } else if (!end_tag_) {
        enter_raw_text(to_lower_ascii(tag.substr(name_begin_, name_end_ - name_begin_)));
    }
    return at + end + 1;
}

// name_from is 1 for "<b" and 2 for "</b"; the name's first letter was already checked, so
// scanning starts one byte later.
void outside_html_filter::start_tag(bool end_tag, size_t name_from) {
    end_tag_ = end_tag;
    self_closing_ = false;
    attributes_.clear();
    tag_state_ = tag_state::name;
    name_begin_ = name_end_ = uint32_t(name_from);
    scanned_ = name_from + 1;
}

// Records the name and attribute spans as offsets from the '<' and returns the offset of the
// closing '>', or npos when the tag goes past the buffer; tag_state_ lasts between calls so
// scanning resumes where it stopped. A '>' inside a quoted value does not end the tag.
size_t outside_html_filter::scan_tag(std::string_view tag, size_t from) {
    auto new_attribute = [this](size_t i) {
        // A '/' counts as self-closing only when no attribute follows it.
        self_closing_ = false;
        attribute_span a;
        a.name_begin = a.name_end = uint32_t(i);
        attributes_.push_back(a);
        tag_state_ = tag_state::attribute_name;
    };
    for (size_t i = from; i < tag.size(); ++i) {
        char c = tag[i];
        switch (tag_state_) {
            case tag_state::name:
                if (c == '>' || is_blank(c) || c == '/') {
                    name_end_ = uint32_t(i);
                    tag_state_ = tag_state::before_attribute;
                    if (c == '>') return i;
                    // e.g. "<br/>"; an attribute after the '/' resets the flag.
                    self_closing_ = c == '/';
                }
                break;
            case tag_state::before_attribute:
                if (c == '>') return i;
                if (c == '/') self_closing_ = true;
                else if (!is_blank(c)) new_attribute(i);
                break;
            case tag_state::attribute_name:
                if (c == '>' || is_blank(c) || c == '/' || c == '=') {
                    attributes_.back().name_end = uint32_t(i);
                    tag_state_ = c == '=' ? tag_state::before_value
                                 : is_blank(c) ? tag_state::after_attribute_name
                                               : tag_state::before_attribute;
                    if (c == '>') return i;
                    if (c == '/') self_closing_ = true;
                }
                break;
            case tag_state::after_attribute_name:
                if (c == '>') return i;
                if (c == '/') {
                    self_closing_ = true;
                    tag_state_ = tag_state::before_attribute;
                } else if (c == '=') {
                    tag_state_ = tag_state::before_value;
                } else if (!is_blank(c)) {
                    new_attribute(i);
                }
                break;
            case tag_state::before_value:
                if (is_blank(c)) break;
                attributes_.back().has_value = true;
                // A quoted value begins after its quote, a bare one at its first byte; a '>' here
                // ends the tag with an empty value, e.g. "<a href=>".
                attributes_.back().value_begin = attributes_.back().value_end = uint32_t(c == '"' || c == '\'' ? i + 1 : i);
                if (c == '>') return i;
                tag_state_ = c == '"' ? tag_state::value_double : c == '\'' ? tag_state::value_single : tag_state::value_bare;
                break;
            case tag_state::value_double:
            case tag_state::value_single: {
                // The value runs to its closing quote, in one search.
                const void* quote = std::memchr(tag.data() + i, tag_state_ == tag_state::value_double ? '"' : '\'',
                                                tag.size() - i);
                // No closing quote yet: the state stays, and the next piece resumes the search
                // from scanned_.
                if (!quote) return npos;
                // i lands on the closing quote and the loop's ++i moves past it.
                i = size_t(static_cast<const char*>(quote) - tag.data());
                attributes_.back().value_end = uint32_t(i);
                tag_state_ = tag_state::before_attribute;
                break;
            }
            case tag_state::value_bare:
                if (c == '>' || is_blank(c)) {
                    attributes_.back().value_end = uint32_t(i);
                    tag_state_ = tag_state::before_attribute;
                    if (c == '>') return i;
                }
                break;
        }
    }
    return npos;
}

// End tags of kept elements are written bare and in lower case, any other end tag vanishes. A
// start tag of a raw-text element only switches the mode and is itself dropped, even for plaintext
// and xmp, whose text is kept. Example: "<B CLASS=x>" becomes "<b>".
void outside_html_filter::write_tag(std::string_view tag, std::string& out) {
    lowered element(tag.substr(name_begin_, name_end_ - name_begin_));
    if (end_tag_) {
        if (kept_element_table.find(element.text()) >= 0) {
            out += "</";
            out += element.text();
            out += '>';
        }
        return;
    }
    if (contains(dropped_text_elements, element.text()) || contains(kept_text_elements, element.text())) {
        enter_raw_text(element.text());
        return;
    }
    if (kept_element_table.find(element.text()) < 0) return;
    out += '<';
    out += element.text();
    write_attributes(tag, element.text(), out);
    // A self-closing tag keeps its mark as " />".
    out += self_closing_ ? " />" : ">";
}

void outside_html_filter::write_attributes(std::string_view tag, std::string_view element, std::string& out) {
    // The browser keeps the first of two attributes of one name.
    std::bitset<std::size(kept_attributes) + 1> written;
    const size_t address_bit = std::size(kept_attributes);
    for (const attribute_span& a : attributes_) {
        lowered name(tag.substr(a.name_begin, a.name_end - a.name_begin));
        std::string_view value = tag.substr(a.value_begin, a.value_end - a.value_begin);
        bool link = element == "a" && name.text() == "href";
        if (link || (element == "img" && name.text() == "src")) {
            if (written[address_bit]) continue;
            written[address_bit] = true;
            std::string& address = address_;
            if (!keep_address(value, link, address)) continue;
            out += ' ';
            out += name.text();
            out += "=\"";
            // Written as the filter read it: each '&' is one.
            for (std::string_view rest = address; !rest.empty();) {
                size_t special = rest.find_first_of("&\"");
                out.append(rest.substr(0, special));
                if (special == npos) break;
                out += rest[special] == '&' ? "&amp;" : "&quot;";
                rest.remove_prefix(special + 1);
            }
            out += '"';
            continue;
        }
        int found = kept_attribute_table.find(name.text());
        if (found < 0) continue;
        size_t bit = size_t(found);
        if (written[bit]) continue;
        written[bit] = true;
        out += ' ';
        out += name.text();
        // An attribute without a value, e.g. nowrap, is written as its bare name.
        if (!a.has_value) continue;
        out += "=\"";
        // Other values are copied as read, their references left for the browser.
        append_escaped(out, value);
        out += '"';
    }
}

void outside_html_filter::enter_raw_text(std::string_view element) {
    bool dropped = contains(dropped_text_elements, element);
    // Any other name does nothing, so write_tag and the overlong paths may pass any element name.
    if (!dropped && !contains(kept_text_elements, element)) return;
    mode_ = dropped ? mode::dropped_text : mode::kept_text;
    // The lowered name, matched against the end tag in read_raw_text.
    raw_element_ = element;
}

// Looks for "-->" or "--!>" from `at`, writing nothing of the comment. A "--" or "--!" at the
// buffer's end may be an end cut in two: the bytes before it are skipped and the rest kept, or
// npos when nothing can be skipped yet.
size_t outside_html_filter::read_comment(std::string_view buffer, size_t at) {
    for (size_t dash = buffer.find("--", at); dash != npos; dash = buffer.find("--", dash + 1)) {
        std::string_view rest = buffer.substr(dash + 2);
        if (rest.empty() || (rest == "!")) return dash > at ? dash : npos;  // the end may be cut here
        if (rest[0] == '>' || rest.substr(0, 2) == "!>") {
            mode_ = mode::text;
            return dash + 2 + (rest[0] == '>' ? 1 : 2);
        }
    }
    // A last '-' may begin the end.
    if (buffer.back() == '-') return buffer.size() - 1 > at ? buffer.size() - 1 : npos;
    return buffer.size();
}

// Looks for "</", the element's name compared in lower case, then a blank, '/' or '>'. Text before
// it is dropped, or for kept_text written with '<' and '&' escaped. At the end tag the mode
// becomes markup with scanned_ = 1, and read_markup drops that tag since no raw-text element is in
// kept_elements.
size_t outside_html_filter::read_raw_text(std::string_view buffer, size_t at, bool at_end, std::string& out) {
    bool kept = mode_ == mode::kept_text;
    auto write_text = [&](size_t end) {
        if (!kept) return;
        for (size_t i = at; i < end; ++i) {
            char c = buffer[i];
            if (c == '<') out += "&lt;";
            else if (c == '&') out += "&amp;";
            else out += c;
        }
    };
    // plaintext has no end tag: everything after it is text up to the end of the page.
    if (raw_element_ == "plaintext") {
        write_text(buffer.size());
        return buffer.size();
    }
    for (size_t i = at;; ++i) {
        const void* found = std::memchr(buffer.data() + i, '<', buffer.size() - i);
        if (!found) break;
        i = size_t(static_cast<const char*>(found) - buffer.data());
        // "</" and the element's name, then a blank, '/' or '>'.
        std::string_view candidate = buffer.substr(i, raw_element_.size() + 3);
        // A '<' that is the buffer's last byte may begin the end tag, so it counts as a match for
        // now.
        bool matches = candidate.size() < 2 || candidate.substr(0, 2) == "</";
        for (size_t k = 2; matches && k < candidate.size() && k < raw_element_.size() + 2; ++k)
            matches = lower(candidate[k]) == raw_element_[k - 2];
        if (!matches) continue;
        // Example in a script: "</scr" at the buffer's end is too short to decide, so the text
        // before it is handled and the rest carried; at the end of the page it is just text.
        if (candidate.size() < raw_element_.size() + 3) {
            if (at_end) break;
            write_text(i);
            // With nothing before the cut, npos keeps the whole buffer from `at`.
            return i > at ? i : npos;  // the end tag may be cut here
        }
        char after = candidate.back();
        if (!is_blank(after) && after != '/' && after != '>') continue;
        write_text(i);
        mode_ = mode::markup;
        scanned_ = 1;
        return i;
    }
    write_text(buffer.size());
    return buffer.size();
}

// The whole page in one feed, then finish for what its end left unfinished.
std::string filter_outside_html(std::string_view html, const outside_page_rules& rules) {
    outside_html_filter filter(rules);
    std::string out;
    filter.feed(html, out);
    out += filter.finish();
    return out;
}

}  // namespace qs
