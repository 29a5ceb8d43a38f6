#pragma once
#include <cstdint>
#include <ctime>

namespace qs {

// Date-time: signed 64-bit milliseconds since 1 January of year 1 (proleptic
// Gregorian calendar); -1 means invalid.
using datetime = int64_t;
constexpr datetime invalid_datetime = -1;
constexpr int64_t ms_per_second = 1000;
constexpr int64_t ms_per_day = 86400000;
// Milliseconds from year 1 to 1970-01-01.
constexpr datetime unix_epoch = 62135596800000LL;

// English names, independent of the C locale (Qt changes it).
extern const char* const month_abbreviations[12];  // "Jan".."Dec"
extern const char* const day_abbreviations[7];     // "Sun".."Sat"

bool is_valid_date(int year, int month, int day);
// Midnight of that day, or -1 when the date does not exist (year 1..9999).
datetime make_date(int year, int month, int day);
// A time of day as a duration; parts may exceed their usual ranges.
datetime make_time(int hours, int minutes, int seconds, int milliseconds = 0);
// Splits a valid date-time; false for a negative value.
bool split_datetime(datetime value, int& year, int& month, int& day,
                    int& hours, int& minutes, int& seconds);
// 0 for Sunday .. 6 for Saturday; -1 for an invalid value.
int day_of_week(datetime value);

datetime from_unix_time(std::time_t seconds);
std::time_t to_unix_time(datetime value);

datetime now_utc();
// Local wall-clock time as a date-time value.
datetime now_local();
// Offset of local time from UTC in minutes, daylight saving time included.
int utc_offset_minutes();

}  // namespace qs
