/*
 * Converts between calendar dates and the millisecond count since 0001-01-01 that datetime holds,
 * by counting days under the Gregorian leap rule and scaling by ms_per_day. make_date builds a
 * value from a date, and split_datetime turns a non-negative value back into date and time parts
 * by walking 400-year cycles, then single years, then months. Unix times are shifted by
 * unix_epoch, and local time adds the current UTC offset reported by the C library.
 */
#include "base/datetime.h"

#include <chrono>

namespace qs {

const char* const month_abbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const day_abbreviations[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Days from 0001-01-01 to the given valid date.
int64_t days_from_year1(int year, int month, int day) {
    int64_t y = year - 1;
    // Adds the leap days before the year. For year 2001, y is 2000, which gives 2000*365 + 500 -
    // 20 + 5 = 730485 days.
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) days += days_in_month(year, m);
    return days + day - 1;
}

}  // namespace

bool is_valid_date(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(year, month);
}

datetime make_date(int year, int month, int day) {
    if (!is_valid_date(year, month, day)) return invalid_datetime;
    return days_from_year1(year, month, day) * ms_per_day;
}

datetime make_time(int hours, int minutes, int seconds, int milliseconds) {
    return ((int64_t(hours) * 60 + minutes) * 60 + seconds) * ms_per_second + milliseconds;
}

bool split_datetime(datetime value, int& year, int& month, int& day, int& hours, int& minutes,
                    int& seconds) {
    if (value < 0) return false;
    int64_t days = value / ms_per_day;
    int64_t ms = value % ms_per_day;
    // 400-year cycles hold 146097 days.
    int64_t cycles = days / 146097;
    int64_t rest = days % 146097;
    // Every 400-year cycle holds the same number of days, so after whole cycles are removed the
    // loop walks at most 400 single years; cycle 0 starts at year 1.
    int y = int(cycles * 400) + 1;
    while (true) {
        int len = is_leap(y) ? 366 : 365;
        if (rest < len) break;
        rest -= len;
        ++y;
    }
    int m = 1;
    while (rest >= days_in_month(y, m)) {
        rest -= days_in_month(y, m);
        ++m;
    }
    year = y;
    month = m;
    day = int(rest) + 1;
    hours = int(ms / 3600000);
    minutes = int(ms / 60000 % 60);
    seconds = int(ms / 1000 % 60);
    return true;
}

int day_of_week(datetime value) {
    if (value < 0) return -1;
    // 0001-01-01 was a Monday.
    return int((value / ms_per_day + 1) % 7);
}

datetime from_unix_time(std::time_t seconds) { return unix_epoch + int64_t(seconds) * ms_per_second; }

std::time_t to_unix_time(datetime value) { return std::time_t((value - unix_epoch) / ms_per_second); }

datetime now_utc() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return unix_epoch + ms;
}

int utc_offset_minutes() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC, so dividing by 60 gives minutes; 7200 gives 120.
    return int(local.tm_gmtoff / 60);
}

datetime now_local() { return now_utc() + int64_t(utc_offset_minutes()) * 60000; }

}  // namespace qs
