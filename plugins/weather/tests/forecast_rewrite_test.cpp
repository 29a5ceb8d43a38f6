/*
 * Tests the weather plug-in's pure text helpers with fixed inputs. department_in_uri picks the
 * department out of a request target, and is_department decides whether that text may be used at
 * all. rewrite_forecast cuts the forecast out of the provider's page and rewrites its HTML. Each
 * failing row prints its input through <<.
 */
#include <gtest/gtest.h>

#include "forecast_page.h"

namespace qs::weather {
namespace {

// The value is everything after the first '=' up to the end, with no split at '&'. So
// "/meteo?a=b=c" gives "b=c", and "/meteo?dpt=38&x=1" gives "38&x=1", which is_department then has
// to refuse.
TEST(WeatherDepartment, TakenAfterTheFirstEqualsOfTheQuery) {
    struct row {
        const char* uri;
        const char* department;
    };
    const row rows[] = {
        {"/meteo?dpt=38", "38"}, {"/meteo", ""},          {"/meteo?38", ""},      {"/meteo?dpt=", ""},
        {"/meteo?x=2A", "2A"},   {"/meteo?a=b=c", "b=c"}, {"/meteo?dpt=38&x=1", "38&x=1"},
    };
    for (const row& r : rows) EXPECT_EQ(department_in_uri(r.uri), r.department) << r.uri;
}

// Whatever the query holds, only a department reaches the provider's address.
TEST(WeatherDepartment, OnlyLettersAndDigitsUpToThree) {
    for (const char* good : {"38", "2A", "971", "1"}) EXPECT_TRUE(is_department(good)) << good;
    // No decoding is done first: "%33" and the two UTF-8 bytes of an accented letter fail as they
    // stand, as does any space, control byte or punctuation.
    for (const char* bad : {"", "1234", "config", "3 8", "38&x=1", "../", "%33", "38\r\n", "\xC3\xA9"})
        EXPECT_FALSE(is_department(bad)) << bad;
}

// The cut keeps this marker at the head of its result.
const std::string block_start = "<!-- #BeginEditable \"INSIDE\" -->";
// The forecast ends where this first-day table begins, and the result stops before it.
const std::string table_marker =
    "<table width=\"770\" border=\"0\" cellpadding=\"0\"><tr bgcolor=\"#0E4A9D\"><td width=\"13%\" align=\"center\">";

TEST(WeatherRewrite, CutsTheForecastAndRewritesItInOrder) {
    std::string page =
        "<html><body bgcolor=\"#fff\">menu\r\n" + block_start +
        "<table>\r\n<tr> <td width=\"13%\" bgcolor=\"#0E4A9D\" align=\"center\">Lundi</td>\n"
        "<td><img src=\"im_meteo/soleil.gif\"><img src=\"/meteo/im_meteo/thermo3.gif\">"
        "<font color=\"red\">18</font></td></tr></table></td><td bgcolor=\"F5F5F5\" align=\"center\">"
        "Humidité 40% Visibilité 10 km <a href=x>En savoir plus</a></td></tr></table>" +
        table_marker + "<td>next days</td></table></body></html>";
    // The expectation shows the rewrite. CR, LF and blanks between tags go, width becomes "0", and
    // bgcolor and color become "fake". A relative im_meteo picture is moved under /plugins/meteo/,
    // any other img src is emptied, and link text is dropped. The grey cell turns into a new row
    // with a <br> before each reading.
    EXPECT_EQ(rewrite_forecast(page),
              block_start +
                  "<table><tr><td width=\"0\" fake=\"#0E4A9D\" align=\"center\">Lundi</td>"
                  "<td><img src=\"/plugins/meteo/im_meteo/soleil.gif\"><img src=\"\">"
                  "<font fake=\"red\">18</font></td></tr></table></td></tr><tr><td ><table><tr><td align=center>"
                  "<br>Humidité 40% <br>Visibilité 10 km <a href=x></a></td></tr></table>");
}

// The blank between the two paragraphs is dropped here too, as in the full rewrite.
TEST(WeatherRewrite, MissingMarkers) {
    // No start marker: nothing is dropped before the table marker.
    EXPECT_EQ(rewrite_forecast("<p>a</p> <p>b</p>" + table_marker + "rest"), "<p>a</p><p>b</p>");
    // No table marker: nothing remains.
    EXPECT_EQ(rewrite_forecast(block_start + "<p>forecast</p>"), "");
}

}  // namespace
}  // namespace qs::weather
