#include <gtest/gtest.h>

#include "base/datetime.h"
#include "base/decimal.h"
#include "base/textmap.h"

namespace qs {
namespace {

TEST(Decimal, OnlyUnsignedDecimalTextsHaveAValue) {
    struct row { const char* text; int64_t value; };
    const row rows[] = {
        {"0", 0}, {"8080", 8080}, {"007", 7}, {"", -1}, {"-1", -1}, {"+1", -1},
        {" 1", -1}, {"1 ", -1}, {"12a", -1}, {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", -1}, {"99999999999999999999999", -1},
    };
    for (const row& r : rows) EXPECT_EQ(decimal_value(r.text), r.value) << r.text;
    EXPECT_EQ(decimal_int("2147483647"), 2147483647);
    EXPECT_EQ(decimal_int("2147483648"), -1);
}

TEST(DateTime, RoundTripsAndKnownValues) {
    EXPECT_EQ(make_date(1970, 1, 1), unix_epoch);
    EXPECT_EQ(make_date(1, 1, 1), 0);
    EXPECT_EQ(make_date(2001, 2, 29), invalid_datetime);
    EXPECT_EQ(make_date(2000, 2, 29) + ms_per_day, make_date(2000, 3, 1));
    EXPECT_EQ(make_date(0, 1, 1), invalid_datetime);
    EXPECT_EQ(make_date(10000, 1, 1), invalid_datetime);
    EXPECT_EQ(day_of_week(make_date(1994, 11, 6)), 0);  // a Sunday
    EXPECT_EQ(day_of_week(make_date(2000, 1, 1)), 6);   // a Saturday
    int y, mo, d, h, mi, s;
    ASSERT_TRUE(split_datetime(make_date(2024, 12, 31) + make_time(23, 59, 58), y, mo, d, h, mi, s));
    EXPECT_EQ(y, 2024); EXPECT_EQ(mo, 12); EXPECT_EQ(d, 31);
    EXPECT_EQ(h, 23); EXPECT_EQ(mi, 59); EXPECT_EQ(s, 58);
    EXPECT_EQ(to_unix_time(from_unix_time(1700000000)), 1700000000);
}

TEST(TextMap, NamesIgnoreCaseAndEmptyValuesRemove) {
    textmap map;
    textmap_put(map, "Dir", "2");
    EXPECT_EQ(textmap_get(map, "DIr"), "2");
    textmap_put(map, "DIR", "3");
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(textmap_get(map, "dir"), "3");
    textmap_put(map, "dir", "");
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(textmap_get(map, "missing"), "");
}

TEST(SortedTextList, KeepsNamesThatDifferOnlyByCase) {
    sorted_text_list list{"b.mp3", "A.mp3", "a.mp3", "C.mp3"};
    std::vector<std::string> order(list.begin(), list.end());
    ASSERT_EQ(order.size(), 4u);
    EXPECT_TRUE(equal_ignoring_case(order[0], "a.mp3"));
    EXPECT_TRUE(equal_ignoring_case(order[1], "a.mp3"));
    EXPECT_EQ(order[2], "b.mp3");
    EXPECT_EQ(order[3], "C.mp3");
    EXPECT_EQ(to_lower_ascii("ÉtÉ ABC"), "ÉtÉ abc");  // UTF-8 bytes untouched
}

}  // namespace
}  // namespace qs
