// Outside content wider or longer than the box's screen, through the four
// pages that show it, in headless Chromium at 720x576: the page's own links
// and footer stay on the screen, the outside content keeps to its box.
#include <gtest/gtest.h>

#include <filesystem>

#include "outside_pages_fixture.h"
#include "support/headless_chromium.h"

namespace qs::test {
namespace {

using WideOutsideContent = outside_pages_fixture;

// The site serves content wider and longer than the screen to all four pages, and each page must
// still fit the TV screen.
TEST_F(WideOutsideContent, KeepsThePagesOwnLinksOnTheScreen) {
    // Fails instead of skipping, so a machine without the browser cannot pass this test silently.
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed";
    // At 1400 wide, this table is almost twice the 720-pixel screen width.
    const std::string wide_table = "<table width=\"1400\"><tr><td>Lundi</td><td>Ensoleillé</td><td>18°C</td>"
                                   "<td>Mardi</td><td>Averses</td><td>Humidité 80%</td></tr></table>";
    // A 400-letter word has no break point, and a pre block of 300 dashes never wraps.
    const std::string long_line = std::string(400, 'w') + "<pre>" + std::string(300, '-') + "</pre>";
    std::string long_page;
    // Eighty paragraphs make the page taller than the 576-pixel screen.
    for (int i = 0; i < 80; ++i) long_page += "<p>Paragraphe " + std::to_string(i) + "</p>";
    // Seven cells of 110 make the weather table 770 wide, 50 more than the screen.
    site.on("/meteo/region.pl?dept=38",
            fake_response(200, "<!-- #BeginEditable \"INSIDE\" --><table width=\"770\" border=\"0\"><tr>"
                               "<td width=\"110\">Lundi</td><td width=\"110\">Ensoleillé</td><td width=\"110\">"
                               "Nuageux</td><td width=\"110\">Pluie</td><td width=\"110\">Orages</td>"
                               "<td width=\"110\">Neige</td><td width=\"110\">Vent</td></tr></table>"
                               "<table width=\"770\" border=\"0\" cellpadding=\"0\"><tr bgcolor=\"#0E4A9D\">"
                               "<td width=\"13%\" align=\"center\">"));
    // The wide table and long line sit inside the listing's own 532-wide cell.
    site.on("/grille/EMWD-62UN5A/EMWD-66DJXL/2_6.html",
            fake_response(200, "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" "
                               "bgcolor=\"#ffffff\"><tr><td>" + wide_table + long_line + "</td></tr></table>"));
    site.on("/page.html", fake_response(200, "<html><body>" + wide_table + long_line + long_page + "</body></html>"));
    // The lyrics page reaches the song through the link on advanced.php.
    site.on("/advanced.php", fake_response(200, "<a href=\"/listlyrics.php?hid=1\">Chanson</a>"));
    site.on("/listlyrics.php?hid=1", fake_response(200, "<font face=\"Trebuchet MS, Verdana, Arial\" size=-1>" +
                                                            long_line + long_page + "</font>"));
    // The browser loads each page from the program itself, not from the site.
    const std::string base = "http://" + server();
    for (const std::string& page : {std::string("/meteo?dpt=38"), std::string("/guidetele"),
                                    "/proxy?" + site.url("/page.html"), std::string("/lyrics?artist=a&song=b")}) {
        EXPECT_TRUE(fits_tv_screen(base, program.folder.path(), page));
    }
}

}  // namespace
}  // namespace qs::test
