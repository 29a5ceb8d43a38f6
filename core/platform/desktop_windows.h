#pragma once
// Top-level windows of the desktop found by their title (X11). Without an X
// display every operation does nothing.
#include <string>

namespace qs {

// Shows the first top-level window whose title equals `title` (ASCII letters
// compared without regard to case) when it is hidden, hides it when it is
// shown. False when there is no display or no such window.
bool toggle_window_with_title(const std::string& title);

}  // namespace qs
