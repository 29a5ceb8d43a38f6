#pragma once
// The PC's real power control: systemd's poweroff and suspend, and the X
// display's monitor switched off through DPMS. Built into the program alone
// (never into the core library that tests link), and installed by its main.
#include "platform/power.h"

namespace qs {

// The one real control of the process.
power_control& system_power_control();

}  // namespace qs
