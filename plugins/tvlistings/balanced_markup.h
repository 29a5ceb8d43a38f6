#pragma once
// Markup cut out of another site's page is rarely whole: a grid taken from
// the middle of a page ends with the closing tags of the page around it,
// which would close the elements of our own page around the grid (and push
// its footer off the screen). Balancing keeps the text's own structure only.
#include <string>
#include <string_view>

namespace qs::tvlistings {

// The markup with every closing tag that closes no element opened in it
// left out, and every row, cell or other table part outside a table opened
// in it; the elements a closing tag skips closed before it, and the elements
// still open at its end closed there. Tags are expected whole (as
// the script filter writes them); names compare without regard to case.
std::string balance_markup(std::string_view html);

}  // namespace qs::tvlistings
