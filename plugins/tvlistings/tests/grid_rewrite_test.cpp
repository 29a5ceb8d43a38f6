/*
 * Tests the grid's cutting and rewriting, and then the balancing of cut-out markup, on fixed pages
 * with no site involved. rewrite_grid keeps the text from the grid's start marker up to the page's
 * closing tags, joins its lines and applies its replacements in order. balance_markup is checked
 * case by case against the closing tags of the page the grid was cut from.
 */
#include <gtest/gtest.h>

#include "balanced_markup.h"
#include "grid_page.h"

namespace qs::tvlistings {
namespace {

// The same marker the grid code looks for, so rewrite_grid drops everything written before it,
// here "menu" and "x".
const std::string grid_start =
    "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" bgcolor=\"#ffffff\">";

// The page's line ends are gone from the result. Order matters: "bgcolor" is replaced before
// "color", so bgcolor="#eee" becomes fake="#eee" rather than bgfake. The prg_crt.gif picture
// becomes "<fake " before "/c_img/" is redirected to the box's picture folder.
TEST(ListingsRewrite, CutsTheGridAndRewritesItInOrder) {
    std::string page = "<html><body>menu\r\n" + grid_start +
                       "<tr> <td><img src='/gtv/barre.gif' width=3><img src=\"/c_img/prg_crt.gif\">"
                       "<img src=\"/c_img/tf1.gif\"><img src=\"/gtv/m6.gif\"></td>\n"
                       "<td bgcolor=\"#eee\"><font color=red><a href=\"/prog/1.html\">Journal</a></font>"
                       "</td></tr></table></td></tr></table></body></html>\r\n<p>footer</p>";
    // The added separator row follows the first "</tr></table></td></tr>", and the cut ends at
    // "</body></html>", so "footer" is left out.
    EXPECT_EQ(rewrite_grid(page),
              "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" fake=\"#ffffff\">"
              "<tr><td><fake  width=3><fake ><img src=\"/plugins/guidetele/im_tele/c_img/tf1.gif\">"
              "<img src=\"/plugins/guidetele/im_tele/gtv/m6.gif\"></td>"
              "<td fake=\"#eee\"><font fake=red><fake href=\"/prog/1.html\">Journal</a></font>"
              "</td></tr></table></td></tr><tr><td colspan=10><hr noshade></td></tr></table>");
}

// Without the start marker the page is kept from its beginning, and without "</body></html>" it is
// kept to its end.
TEST(ListingsRewrite, MissingMarkersKeepTheBeginningOrTheEnd) {
    EXPECT_EQ(rewrite_grid("<p>head</p>\r\n<p>grid</p></body></html>tail"), "<p>head</p><p>grid</p>");
    EXPECT_EQ(rewrite_grid("x" + grid_start + "<p>grid</p>"),
              "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" width=\"532\" fake=\"#ffffff\"><p>grid</p>");
}

// Cut out of its page, the grid keeps its own structure only.
TEST(BalanceMarkup, DropsStrayClosingTagsAndClosesWhatStaysOpen) {
    // Each case gives the markup as written and what balancing must give, matching
    // case-insensitively. Quoted '>' characters, void and self-closed elements, and '<' that
    // starts no tag all stay as they are.
    struct { const char* in; const char* out; } cases[] = {
        // The closing tags of the page around the grid.
        {"<table><tr><td>a</td></tr></table></td></tr></table></div>", "<table><tr><td>a</td></tr></table>"},
        {"<div><b>x</div>", "<div><b>x</b></div>"},
        {"<table><tr><td>x", "<table><tr><td>x</td></tr></table>"},
        // A rewritten link closes nothing any more; its "</a>" goes.
        {"<p><fake href=\"/p\">t</a></p>", "<p><fake href=\"/p\">t</p>"},
        {"<p title=\"a>b\" class='c>d'>x", "<p title=\"a>b\" class='c>d'>x</p>"},
        {"a &lt; b <br> c <img src=x/><hr/>", "a &lt; b <br> c <img src=x/><hr/>"},
        {"<TABLE><TR><TD>x</td></Tr></table>", "<TABLE><TR><TD>x</td></Tr></table>"},
        {"x < y </ z", "x < y </ z"},
        {"</p></td>text", "text"},
        // A row outside the grid's table would end the page's own cell.
        {"<table><tr><td>a</td></tr></table><tr><td colspan=10><hr noshade></td></tr>",
         "<table><tr><td>a</td></tr></table><hr noshade>"},
    };
    // The failing input is printed so the case can be found.
    for (const auto& c : cases) EXPECT_EQ(balance_markup(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qs::tvlistings
