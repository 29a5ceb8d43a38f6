/*
 * Filters HTML as a stream, one byte at a time, through a state machine whose state and partly
 * read tag persist between feed calls. step collects a tag's bytes into raw_, its name into name_
 * and its attributes into attributes_ until its '>'. end_tag_text then drops the tag, copies it or
 * writes it again from its parts. After a script or other raw-text start tag, raw_text_step reads
 * the text only to spot the element's end tag, through end_candidate_. finish closes whatever is
 * pending at the end of the page.
 */
#include "util/script_filter.h"

#include <algorithm>

#include "base/textmap.h"

namespace qs {

namespace {

// A tag longer than this is dropped whole (no real page has one).
constexpr size_t max_tag_size = 64 * 1024;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_char(char c) {
    return is_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}
// An empty name is not plain, so a tag or attribute with no name is dropped.
bool is_plain_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), is_name_char);
}
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Elements whose text the browser reads up to their end tag without tags.
bool is_raw_text_element(std::string_view name) {
    static const std::string_view names[] = {"style",   "textarea", "title",    "xmp",      "iframe",
                                             "noembed", "noframes", "noscript", "plaintext"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The value as a browser reads an address: character references decoded,
// blanks and control characters gone, letters in lower case.
std::string address_form(std::string_view value) {
    std::string decoded;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c != '&') {
            decoded += c;
            continue;
        }
        // Numeric references are decimal or, after 'x', hex, and are capped at 0x110000 so long
        // digit runs cannot overflow; "&#x6A;" and "&#106;" both give 106, 'j'.
        size_t j = i + 1;
        long code = -1;
        if (j < value.size() && value[j] == '#') {
            ++j;
            bool hex = j < value.size() && (value[j] == 'x' || value[j] == 'X');
            if (hex) ++j;
            size_t digits = j;
            code = 0;
            for (; j < value.size(); ++j) {
                char d = lower(value[j]);
                int digit = d >= '0' && d <= '9' ? d - '0' : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10 : -1;
                if (digit < 0) break;
                code = std::min(code * (hex ? 16 : 10) + digit, 0x110000L);
            }
            // "&#" or "&#x" with no digits is no reference: the '&' stays as it is.
            if (j == digits) code = -1;
        } else {
            std::string name;
            for (; j < value.size() && is_letter(value[j]); ++j) name += lower(value[j]);
            // Of the named references, only these three are read; any other name leaves the '&'
            // literal.
            code = name == "colon" ? ':' : name == "tab" ? '\t' : name == "newline" ? '\n' : -1;
        }
        if (code < 0) {
            decoded += c;
            continue;
        }
        // The ';' is optional, as browsers accept "&#106" too.
        if (j < value.size() && value[j] == ';') ++j;
        // Zero and non-ASCII codes become '?', so they can never spell out a letter of
        // "javascript:".
        decoded += code > 0 && code < 0x80 ? char(code) : '?';
        i = j - 1;
    }
    std::string out;
    // Bytes at or below 0x20, and 0x7F, are dropped before lowering: "Java&#x09;Script&colon;"
    // becomes "java\tscript:" and then "javascript:".
    for (char c : decoded)
        if (static_cast<unsigned char>(c) > 0x20 && c != 0x7F) out += lower(c);
    return out;
}

// The value is searched anywhere for "javascript:", not only at its start; a name with any
// character outside is_name_char drops its attribute too.
bool is_dropped_attribute(const std::string& name, const std::string& value) {
    std::string lower_name = to_lower_ascii(name);
    return !is_plain_name(name) || lower_name.rfind("on", 0) == 0 || lower_name == "srcdoc" ||
           address_form(value).find("javascript:") != std::string::npos;
}

// Escapes what could end the double-quoted value or open a tag in a rebuilt attribute; '&' passes
// as it is.
std::string quoted_value(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace

// NUL bytes are skipped before the state machine sees them.
std::string script_filter::feed(std::string_view piece) {
    std::string out;
    out.reserve(piece.size());
    for (char c : piece)
        if (c != '\0') step(c, out);
    return out;
}

std::string script_filter::finish() {
    std::string out;
    // A lone '<' at the end stays text; any other tag in progress is discarded without output.
    if (state_ == state::tag_open) out = "&lt;";
    if (state_ == state::raw_text) flush_end_tag_candidate(out);
    state_ = state::text;
    return out;
}

void script_filter::begin_tag(bool end_tag, std::string_view name) {
    raw_ = end_tag ? "</" : "<";
    raw_ += name;
    name_ = name;
    attributes_.clear();
    end_tag_ = end_tag;
    self_closing_ = false;
    too_long_ = false;
    state_ = state::tag_name;
}

// raw_ collects only bytes read inside a tag, up to max_tag_size; past that, too_long_ makes
// end_tag_text drop the tag.
void script_filter::step(char c, std::string& out) {
    if (state_ != state::text && state_ != state::raw_text && state_ != state::comment &&
        state_ != state::bogus_comment && state_ != state::declaration_open) {
        if (raw_.size() < max_tag_size) raw_ += c;
        else too_long_ = true;
    }
    switch (state_) {
        case state::text:
            if (c == '<') {
                state_ = state::tag_open;
                raw_ = "<";
            } else {
                out += c;
            }
            return;
        case state::tag_open:
            if (is_letter(c)) {
                begin_tag(false, std::string_view(&c, 1));
            } else if (c == '/') {
                state_ = state::end_tag_open;
            } else if (c == '!') {
                window_.clear();
                state_ = state::declaration_open;
            } else if (c == '?') {
                state_ = state::bogus_comment;
            } else {
                // A '<' that opens nothing is text, and stays text.
                out += "&lt;";
                state_ = state::text;
                // The byte after the '<' is read again as text, so in "<<b>" the second '<' can
                // still open a tag, and "a < b" gives "a &lt; b".
                step(c, out);
            }
            return;
        case state::end_tag_open:
            if (is_letter(c)) {
                begin_tag(true, std::string_view(&c, 1));
            } else {
                // "</>" vanishes; "</" followed by a non-letter is skipped up to the next '>'.
                state_ = c == '>' ? state::text : state::bogus_comment;
            }
            return;
        case state::tag_name:
            if (c == '>') end_tag_text(out);
            else if (is_blank(c) || c == '/') leave_name(c);
            else if (!too_long_) name_ += c;
            return;
        case state::before_attribute:
            if (c == '>') {
                end_tag_text(out);
            } else if (c == '/') {
                // The '/' counts as self-closing only if '>' follows it; an attribute after it
                // clears the flag.
                self_closing_ = true;
            } else if (!is_blank(c)) {
                self_closing_ = false;
                attributes_.push_back({std::string(1, c), "", false});
                state_ = state::attribute_name;
            }
            return;
        case state::attribute_name:
            if (is_blank(c)) state_ = state::after_attribute_name;
            else if (c == '/') leave_name(c);
            else if (c == '=') state_ = state::before_value;
            else if (c == '>') end_tag_text(out);
            else if (!too_long_) attributes_.back().name += c;
            return;
        case state::after_attribute_name:
            if (c == '/') leave_name(c);
            else if (c == '=') state_ = state::before_value;
            else if (c == '>') end_tag_text(out);
            else if (!is_blank(c)) {
                attributes_.push_back({std::string(1, c), "", false});
                state_ = state::attribute_name;
            }
            return;
        case state::before_value:
            if (is_blank(c)) return;
            // Set before the value's first byte, so "a=>" still gives a (empty) value.
            attributes_.back().has_value = true;
            if (c == '"') state_ = state::value_double;
            else if (c == '\'') state_ = state::value_single;
            else if (c == '>') end_tag_text(out);
            else {
                attributes_.back().value += c;
                state_ = state::value_bare;
            }
            return;
        case state::value_double:
        case state::value_single:
            // Inside quotes, blanks and '>' are part of the value; the closing quote returns to
            // before_attribute.
            if (c == (state_ == state::value_double ? '"' : '\'')) state_ = state::before_attribute;
            else if (!too_long_) attributes_.back().value += c;
            return;
        case state::value_bare:
            if (is_blank(c)) state_ = state::before_attribute;
            else if (c == '>') end_tag_text(out);
            else if (!too_long_) attributes_.back().value += c;
            return;
        case state::declaration_open:
            window_ += c;
            // window_ keeps "--" on entering comment, so in "<!-->" the '>' already completes
            // "-->". "<!>" ends at once; "<!-x" becomes a bogus comment.
            if (window_ == "--") state_ = state::comment;
            else if (c == '>') state_ = state::text;
            else if (window_ != "-") state_ = state::bogus_comment;
            return;
        case state::comment:
            // Ends at "-->" or "--!>"; "<!-->" and "<!--->" end at once.
            window_ += c;
            // Only the last four bytes are needed to match "-->" or "--!>".
            if (window_.size() > 4) window_.erase(0, window_.size() - 4);
            if (window_.size() >= 3 && window_.compare(window_.size() - 3, 3, "-->") == 0) state_ = state::text;
            if (window_ == "--!>") state_ = state::text;
            return;
        case state::bogus_comment:
            if (c == '>') state_ = state::text;
            return;
        case state::raw_text:
            raw_text_step(c, out);
            return;
    }
}

void script_filter::leave_name(char c) {
    self_closing_ = c == '/';
    state_ = state::before_attribute;
}

// The state goes back to text first, so a tag dropped by an early return leaves no trace.
void script_filter::end_tag_text(std::string& out) {
    state_ = state::text;
    if (too_long_ || !is_plain_name(name_)) return;
    std::string name = to_lower_ascii(name_);
    // A script start tag begins dropped raw text; its end tag, like every script end tag, writes
    // nothing.
    if (name == "script") {
        if (!end_tag_) {
            raw_element_ = name;
            keep_raw_text_ = false;
            end_candidate_.clear();
            state_ = state::raw_text;
        }
        return;
    }
    if (end_tag_) {
        // End tags are written with their name only, in its original case; their attributes are
        // discarded.
        out += "</" + name_ + ">";
        return;
    }
    // A '<' inside a kept tag forces a rebuild, so the copied bytes cannot hold a second tag.
    bool rebuild = raw_.find('<', 1) != std::string::npos;
    std::vector<attribute> kept;
    for (const attribute& a : attributes_) {
        if (is_dropped_attribute(a.name, a.value)) rebuild = true;
        else kept.push_back(a);
    }
    if (!rebuild) {
        out += raw_;
    } else {
        // A rebuilt tag double-quotes every value and normalises spacing, for example to "<a
        // href=\"x\" />".
        out += "<" + name_;
        for (const attribute& a : kept) {
            out += " " + a.name;
            if (a.has_value) out += "=\"" + quoted_value(a.value) + "\"";
        }
        out += self_closing_ ? " />" : ">";
    }
    // Style, textarea and the like keep their text after the start tag, with each '<' escaped.
    if (is_raw_text_element(name)) {
        raw_element_ = name;
        keep_raw_text_ = true;
        end_candidate_.clear();
        state_ = state::raw_text;
    }
}

// end_candidate_ holds "</" and the letters read so far that match raw_element_
// case-insensitively; plaintext never starts one, so it runs to the end of the page.
void script_filter::raw_text_step(char c, std::string& out) {
    if (end_candidate_.empty()) {
        if (c == '<' && raw_element_ != "plaintext") end_candidate_ = "<";
        else if (keep_raw_text_ && c == '<') out += "&lt;";
        else if (keep_raw_text_) out += c;
        return;
    }
    size_t matched = end_candidate_.size();
    bool goes_on = matched == 1 ? c == '/'
                   : matched - 2 < raw_element_.size() ? lower(c) == raw_element_[matched - 2]
                                                       : false;
    if (goes_on) {
        end_candidate_ += c;
        return;
    }
    // "</style" then a blank, '/' or '>' is the end tag: it is rebuilt as a tag, and the same byte
    // is read again in tag_name so the tag ends as any other.
    if (matched - 2 == raw_element_.size() && (is_blank(c) || c == '/' || c == '>')) {
        // The element's end tag: read it as a tag.
        begin_tag(true, std::string_view(end_candidate_).substr(2));
        end_candidate_.clear();
        step(c, out);
        return;
    }
    // On a mismatch the bytes read so far go out as text and c is tried again, so in
    // "</sty</style>" the second '<' starts a new candidate.
    flush_end_tag_candidate(out);
    raw_text_step(c, out);
}

void script_filter::flush_end_tag_candidate(std::string& out) {
    // The '<' is replaced by "&lt;"; the rest of the candidate holds only '/' and letters.
    if (keep_raw_text_ && !end_candidate_.empty()) out += "&lt;" + end_candidate_.substr(1);
    end_candidate_.clear();
}

std::string remove_scripts(std::string_view html) {
    script_filter filter;
    std::string out = filter.feed(html);
    out += filter.finish();
    return out;
}

}  // namespace qs
