#pragma once
// Text fetched from outside sites (web relay, weather, TV listings, lyrics,
// the CD database) in the encoding of every page of ours, UTF-8. The answer
// says what it is in: the charset of its Content-Type header, else (for an
// HTML answer) a meta charset near its start. Text that says nothing and is
// not valid UTF-8 is read as Windows-1252, as the sites of the time wrote
// it. Like browsers, ISO-8859-1 and ASCII are read as Windows-1252 too. A
// byte the charset leaves undefined becomes U+FFFD; a charset glibc's iconv
// does not know counts as none. Declared UTF-8 passes as it is.
//
// Whether an answer is text at all is decided here too: a page of ours can
// show text, not the bytes of a picture or a program.
#include <iconv.h>

#include <string>
#include <string_view>

namespace qs {

// How far into an HTML answer a meta charset is looked for.
constexpr size_t charset_sniff_bytes = 1024;

// The charset an answer declares, lower-case: the Content-Type header's,
// else a meta charset within the first charset_sniff_bytes of the body when
// the type is HTML or not given; "" when it declares none.
std::string declared_charset(std::string_view content_type, std::string_view body);

// Turns a text into UTF-8 piece by piece, from the charset given ("" for
// none declared: UTF-8 while the text is valid UTF-8, Windows-1252 from its
// first byte that is not). A character cut between two pieces is finished
// with the next one.
class utf8_decoder {
public:
    explicit utf8_decoder(const std::string& charset);
    ~utf8_decoder();
    utf8_decoder(const utf8_decoder&) = delete;
    utf8_decoder& operator=(const utf8_decoder&) = delete;

    // Appends the UTF-8 of the next piece to out.
    void feed(std::string_view piece, std::string& out);
    // The end of the text: an unfinished character becomes U+FFFD.
    void finish(std::string& out);

private:
    bool open(const char* charset);
    void convert(std::string_view piece, std::string& out, bool at_end);
    // Passes valid UTF-8 on; from the first invalid byte on, reads the text
    // as Windows-1252.
    void pass_utf8(std::string_view piece, std::string& out, bool at_end);

    iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
    bool checking_utf8_ = false;  // no charset declared, no invalid byte seen yet
    bool passing_ = false;        // declared UTF-8
    std::string carry_;           // a character cut by the end of the last piece
};

// The whole answer at once: its body in UTF-8. With no charset declared, a
// body that is valid UTF-8 throughout stays as it is, any other is read as
// Windows-1252 throughout.
std::string outside_text_to_utf8(std::string_view body, std::string_view content_type);

// Whether an answer of that type, beginning with those bytes, is text a page
// can show: a text, HTML or XML type (or none given), and no NUL byte.
bool is_text_answer(std::string_view content_type, std::string_view first_bytes);

}  // namespace qs
