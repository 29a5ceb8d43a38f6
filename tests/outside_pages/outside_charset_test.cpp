// Sites that write in another charset than ours, through the four pages
// that show them: the box reads their text in UTF-8, as every page of ours
// declares.
#include <gtest/gtest.h>

#include <chrono>

#include "outside_pages_fixture.h"

namespace qs::test {
namespace {

using OutsideCharsets = outside_pages_fixture;

TEST_F(OutsideCharsets, TextInAnotherCharsetReachesTheBoxInUtf8) {
    // Declared by the header.
    site.on("/meteo/region.pl?dept=38",
            fake_response(200, "<!-- #BeginEditable \"INSIDE\" --><b>Pr\xe9visions</b> 2\xb0" "C, ensoleill\xe9"
                               "<table width=\"770\" border=\"0\" cellpadding=\"0\"><tr bgcolor=\"#0E4A9D\">"
                               "<td width=\"13%\" align=\"center\">")
                .header("Content-Type", "text/html; charset=ISO-8859-1"));
    // Declared by nothing: Windows-1252.
    site.on("/grille/EMWD-62UN5A/EMWD-66DJXL/2_6.html",
            fake_response(200, "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" "
                               "bgcolor=\"#ffffff\"><tr><td>T\xe9l\xe9matin \x96 20 h</td></tr></table>")
                .header("Content-Type", "text/html"));
    // Declared by a meta that comes after the page's first piece.
    site.on("/page.html", fake_response::raw_in_parts(
                              {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                               "<html><head><title>Titre</title>",
                               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-15\">"
                               "</head><body><p>Prix : 5 \xa4</p></body></html>"},
                              std::chrono::milliseconds(50)));
    site.on("/advanced.php", fake_response(200, "<a href=\"/listlyrics.php?hid=1\">Chanson</a>"));
    site.on("/listlyrics.php?hid=1",
            fake_response(200, "<meta charset=\"iso-8859-15\"><font face=\"Trebuchet MS, Verdana, Arial\" size=-1>"
                               "Pas un \xa4 en poche</font>"));
    const std::pair<std::string, std::string> pages[] = {
        {"/meteo?dpt=38", "<b>Prévisions</b> 2°C, ensoleillé"},
        {"/guidetele", "Télématin – 20 h"},
        {"/proxy?" + site.url("/page.html"), "<p>Prix : 5 €</p>"},
        {"/lyrics?artist=a&song=b", "Pas un € en poche"},
    };
    for (const auto& [page, text] : pages) {
        SCOPED_TRACE(page);
        http_answer answer = program.get(page);
        EXPECT_EQ(answer.status, 200);
        EXPECT_NE(answer.body.find(text), std::string::npos) << answer.body;
    }
}

}  // namespace
}  // namespace qs::test
