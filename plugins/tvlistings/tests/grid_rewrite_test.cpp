#include <gtest/gtest.h>

#include "grid_page.h"

namespace qs::tvlistings {
namespace {

const std::string grid_start =
    "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" bgcolor=\"#ffffff\">";

TEST(ListingsRewrite, CutsTheGridAndRewritesItInOrder) {
    std::string page = "<html><body>menu\r\n" + grid_start +
                       "<tr> <td><img src='/gtv/barre.gif' width=3><img src=\"/c_img/prg_crt.gif\">"
                       "<img src=\"/c_img/tf1.gif\"><img src=\"/gtv/m6.gif\"></td>\n"
                       "<td bgcolor=\"#eee\"><font color=red><a href=\"/prog/1.html\">Journal</a></font>"
                       "</td></tr></table></td></tr></table></body></html>\r\n<p>footer</p>";
    EXPECT_EQ(rewrite_grid(page),
              "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" fake=\"#ffffff\">"
              "<tr><td><fake  width=3><fake ><img src=\"/plugins/guidetele/im_tele/c_img/tf1.gif\">"
              "<img src=\"/plugins/guidetele/im_tele/gtv/m6.gif\"></td>"
              "<td fake=\"#eee\"><font fake=red><fake href=\"/prog/1.html\">Journal</a></font>"
              "</td></tr></table></td></tr><tr><td colspan=10><hr noshade></td></tr></table>");
}

TEST(ListingsRewrite, MissingMarkersKeepTheBeginningOrTheEnd) {
    EXPECT_EQ(rewrite_grid("<p>head</p>\r\n<p>grid</p></body></html>tail"), "<p>head</p><p>grid</p>");
    EXPECT_EQ(rewrite_grid("x" + grid_start + "<p>grid</p>"),
              "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" fake=\"#ffffff\"><p>grid</p>");
}

}  // namespace
}  // namespace qs::tvlistings
