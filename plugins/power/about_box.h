#pragma once

namespace qs::power {

// The plug-in's information box on the PC's desktop; nothing without the tray
// program's Qt application (no display).
void show_about_box();

}  // namespace qs::power
