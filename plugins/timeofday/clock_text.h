#pragma once
#include <ctime>
#include <string>

namespace qs::timeofday {

// The local time of day of that moment, "HH:MM" on the 24-hour clock.
std::string format_time_of_day(std::time_t when);

}  // namespace qs::timeofday
