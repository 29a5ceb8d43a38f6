// Outside text in UTF-8: the charset the answer declares, else Windows-1252
// for text that is not UTF-8; whole, or piece by piece as the relay reads it.
#include <gtest/gtest.h>

#include "util/outside_text.h"

namespace qs {
namespace {

struct charset_case {
    const char* what;
    std::string content_type;
    std::string body;
    std::string utf8;
};

const charset_case charset_cases[] = {
    {"ISO-8859-1 header", "text/html; charset=ISO-8859-1", "Pr\xe9visions 2\xb0" "C \x80", "Prévisions 2°C €"},
    {"quoted header charset", "text/html;charset=\"iso-8859-15\"", "\xa4", "€"},
    {"meta charset", "text/html", "<html><head><meta charset='windows-1252'></head>\x93x\x94",
     "<html><head><meta charset='windows-1252'></head>“x”"},
    {"meta http-equiv, no type", "",
     "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=iso-8859-1\">\xe9t\xe9",
     "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=iso-8859-1\">été"},
    {"none, Windows-1252 bytes", "text/html", "Ensoleill\xe9 \x85 \x81", "Ensoleillé … \xEF\xBF\xBD"},
    {"none, valid UTF-8 untouched", "text/plain", "Ensoleillé ✓", "Ensoleillé ✓"},
    {"declared UTF-8 untouched", "text/html; charset=utf-8", "été \xff", "été \xff"},
    {"header before meta", "text/html; charset=utf-8", "<meta charset=iso-8859-1>été", "<meta charset=iso-8859-1>été"},
    {"unknown label: as none", "text/html; charset=x-nothing", "caf\xe9", "café"},
    {"meta of a text/plain answer is text", "text/plain", "<meta charset=utf-16>caf\xe9", "<meta charset=utf-16>café"},
    {"another charset glibc knows", "text/plain; charset=KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4", "Привет"},
};

TEST(OutsideText, ConvertsFromWhatTheAnswerDeclaresOrFromWindows1252) {
    for (const charset_case& c : charset_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outside_text_to_utf8(c.body, c.content_type), c.utf8);
        // Byte by byte, a character cut at every place, as the relay reads it.
        utf8_decoder decoder(declared_charset(c.content_type, c.body));
        std::string pieces;
        for (char byte : c.body) decoder.feed(std::string_view(&byte, 1), pieces);
        decoder.finish(pieces);
        EXPECT_EQ(pieces, c.utf8);
    }
}

TEST(OutsideText, UndeclaredTextReadPieceByPieceTurnsToWindows1252AtItsFirstInvalidByte) {
    utf8_decoder decoder("");
    std::string out;
    decoder.feed("déjà \xC3", out);  // a character cut in two
    decoder.feed("\xA9t\xE9 ", out);
    decoder.feed("\xE9", out);
    decoder.finish(out);
    EXPECT_EQ(out, "déjà été é");
    // What the end cuts short is no UTF-8 character: a Windows-1252 text
    // ending in "é" is the likelier.
    utf8_decoder cut("");
    out.clear();
    cut.feed("caf\xE9", out);
    cut.finish(out);
    EXPECT_EQ(out, "café");
}

TEST(OutsideText, OnlyTextAnswersAreText) {
    EXPECT_TRUE(is_text_answer("", "<p>x</p>"));
    EXPECT_TRUE(is_text_answer("text/plain; charset=utf-8", "x"));
    EXPECT_TRUE(is_text_answer("application/xhtml+xml", "x"));
    EXPECT_TRUE(is_text_answer(" TEXT/HTML ", "x"));
    EXPECT_FALSE(is_text_answer("image/gif", "GIF89a"));
    EXPECT_FALSE(is_text_answer("application/octet-stream", "x"));
    EXPECT_FALSE(is_text_answer("text/html", std::string("GIF89a\0", 7)));
}

}  // namespace
}  // namespace qs
