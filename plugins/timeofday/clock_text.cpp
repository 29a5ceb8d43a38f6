/*
 * Turns a moment into its local hour and minute, or empty text when localtime_r fails.
 */
#include "clock_text.h"

namespace qs::timeofday {

std::string format_time_of_day(std::time_t when) {
    std::tm local{};
    if (!localtime_r(&when, &local)) return {};
    char text[128];
    size_t length = std::strftime(text, sizeof text, "%H:%M", &local);
    return std::string(text, length);
}

}  // namespace qs::timeofday
