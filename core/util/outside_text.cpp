#include "util/outside_text.h"

#include <cerrno>

#include "base/textmap.h"
#include "util/text.h"

namespace qs {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";
constexpr const char* windows_1252 = "WINDOWS-1252";
const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The value of the first "charset=" in text, lower-case ("" when none).
std::string charset_in(std::string_view text) {
    for (size_t at = find_ignoring_case(text, "charset"); at != std::string_view::npos;
         at = find_ignoring_case(text, "charset", at + 1)) {
        size_t i = at + 7;
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
        size_t end = i;
        while (end < text.size() && !is_blank(text[end]) && text[end] != '"' && text[end] != '\'' &&
               text[end] != ';' && text[end] != '>' && text[end] != ',' && text[end] != '/')
            ++end;
        if (end > i) return to_lower_ascii(std::string(text.substr(i, end - i)));
    }
    return "";
}

// What the label names: "UTF-8", an iconv name, or "" (none, or unknown).
std::string charset_name(const std::string& given) {
    const std::string label = to_lower_ascii(given);
    if (label.empty()) return "";
    for (const char* utf8 : {"utf-8", "utf8", "unicode-1-1-utf-8"})
        if (label == utf8) return "UTF-8";
    for (const char* western : {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1",
                                "iso-ir-100", "latin1", "l1", "cp819", "ibm819", "csisolatin1", "us-ascii",
                                "ascii", "ansi_x3.4-1968"})
        if (label == western) return windows_1252;
    iconv_t probe = iconv_open("UTF-8", label.c_str());
    if (probe == no_converter) return "";
    iconv_close(probe);
    return label;
}

// Whether the bytes left are the start of a character the text's end cut
// short: some continuation makes them a well-formed sequence.
bool is_cut_character(std::string_view rest) {
    if (rest.empty() || rest.size() >= 4) return false;
    // The second byte's range depends on the lead byte: one of these fits it.
    for (char pad : {'\x80', '\x90', '\xA0'}) {
        std::string whole(rest);
        whole.append(4 - rest.size(), pad);
        if (utf8_sequence_length(whole, 0) > rest.size()) return true;
    }
    return false;
}

// The length of the longest prefix of text that is valid UTF-8; *cut says
// whether what follows it is a character the end of text cut short.
size_t valid_utf8_prefix(std::string_view text, bool* cut) {
    size_t i = 0;
    for (size_t length; i < text.size() && (length = utf8_sequence_length(text, i)) > 0;) i += length;
    *cut = is_cut_character(text.substr(i));
    return i;
}

}  // namespace

std::string declared_charset(std::string_view content_type, std::string_view body) {
    std::string charset = charset_in(content_type);
    if (!charset.empty()) return charset;
    if (!content_type.empty() && find_ignoring_case(content_type, "html") == std::string_view::npos) return "";
    std::string_view start = body.substr(0, charset_sniff_bytes);
    for (size_t at = find_ignoring_case(start, "<meta"); at != std::string_view::npos;
         at = find_ignoring_case(start, "<meta", at + 5)) {
        size_t end = start.find('>', at);
        charset = charset_in(start.substr(at, end == std::string_view::npos ? end : end - at));
        if (!charset.empty()) return charset;
    }
    return "";
}

utf8_decoder::utf8_decoder(const std::string& charset) {
    const std::string name = charset_name(charset);
    if (name == "UTF-8") passing_ = true;
    else if (name.empty()) checking_utf8_ = true;
    else if (!open(name.c_str())) checking_utf8_ = true;
}

utf8_decoder::~utf8_decoder() {
    if (converter_ != no_converter) iconv_close(converter_);
}

bool utf8_decoder::open(const char* charset) {
    converter_ = iconv_open("UTF-8", charset);
    return converter_ != no_converter;
}

void utf8_decoder::feed(std::string_view piece, std::string& out) {
    if (passing_) out.append(piece);
    else if (checking_utf8_) pass_utf8(piece, out, false);
    else convert(piece, out, false);
}

void utf8_decoder::finish(std::string& out) {
    if (passing_) return;
    if (checking_utf8_) pass_utf8("", out, true);
    else convert("", out, true);
}

void utf8_decoder::pass_utf8(std::string_view piece, std::string& out, bool at_end) {
    std::string joined;
    std::string_view text = piece;
    if (!carry_.empty()) {
        joined = carry_ + std::string(piece);
        carry_.clear();
        text = joined;
    }
    bool cut = false;
    const size_t valid = valid_utf8_prefix(text, &cut);
    out.append(text.substr(0, valid));
    if (valid == text.size()) return;
    if (cut && !at_end) {
        carry_.assign(text.substr(valid));  // finished by the next piece
        return;
    }
    // Not UTF-8 after all (a character the end cuts short included, as the
    // whole text is read): the rest is read as Windows-1252.
    checking_utf8_ = false;
    if (!open(windows_1252)) {
        passing_ = true;
        out.append(text.substr(valid));
        return;
    }
    convert(text.substr(valid), out, at_end);
}

void utf8_decoder::convert(std::string_view piece, std::string& out, bool at_end) {
    std::string input = carry_;
    carry_.clear();
    input.append(piece);
    char* in = input.data();
    size_t in_left = input.size();
    char buffer[4096];
    while (in_left > 0) {
        char* written = buffer;
        size_t room = sizeof buffer;
        const size_t result = iconv(converter_, &in, &in_left, &written, &room);
        out.append(buffer, size_t(written - buffer));
        if (result != size_t(-1)) break;
        if (errno == E2BIG) continue;
        if (errno == EINVAL && !at_end) {
            carry_.assign(in, in_left);  // finished by the next piece
            break;
        }
        // A byte the charset does not define, or a character the text's end
        // cut short.
        out.append(replacement_character);
        ++in;
        --in_left;
    }
    if (at_end) {
        char* written = buffer;
        size_t room = sizeof buffer;
        iconv(converter_, nullptr, nullptr, &written, &room);
        out.append(buffer, size_t(written - buffer));
    }
}

std::string outside_text_to_utf8(std::string_view body, std::string_view content_type) {
    std::string name = charset_name(declared_charset(content_type, body));
    if (name == "UTF-8") return std::string(body);
    if (name.empty()) {
        bool cut = false;
        if (valid_utf8_prefix(body, &cut) == body.size()) return std::string(body);
        name = windows_1252;
    }
    utf8_decoder decoder(name);
    std::string out;
    out.reserve(body.size() + body.size() / 8);
    decoder.feed(body, out);
    decoder.finish(out);
    return out;
}

bool is_text_answer(std::string_view content_type, std::string_view first_bytes) {
    if (first_bytes.find('\0') != std::string_view::npos) return false;
    std::string type = to_lower_ascii(std::string(content_type.substr(0, content_type.find(';'))));
    while (!type.empty() && is_blank(type.back())) type.pop_back();
    while (!type.empty() && is_blank(type.front())) type.erase(0, 1);
    // application/xhtml+xml and the other XML types end with "+xml".
    return type.empty() || type.starts_with("text/") || type == "application/xml" || type.ends_with("+xml");
}

}  // namespace qs
