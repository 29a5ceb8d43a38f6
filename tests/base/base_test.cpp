/*
 * Checks the base helpers on fixed values. Decimal text is parsed to a number or -1. Dates are
 * milliseconds counted from 1 January of year 1, and a date that cannot exist is refused. A text
 * map has case-blind names, a list is sorted ignoring case, and ipaddress is read from a socket
 * address.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "base/datetime.h"
#include "base/decimal.h"
#include "base/ipaddress.h"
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
    // Only plain ASCII digits are accepted, leading zeros included; a sign, a blank or a letter
    // gives -1. "9223372036854775808" is INT64_MAX plus one, so it too gives -1.
    for (const row& r : rows) EXPECT_EQ(decimal_value(r.text), r.value) << r.text;
    // The same rule bounded by a 32-bit int: 2147483647 is its largest value, and one more gives
    // -1.
    EXPECT_EQ(decimal_int("2147483647"), 2147483647);
    EXPECT_EQ(decimal_int("2147483648"), -1);
}

TEST(DateTime, RoundTripsAndKnownValues) {
    EXPECT_EQ(make_date(1970, 1, 1), unix_epoch);
    EXPECT_EQ(make_date(1, 1, 1), 0);
    // 2001 is not a leap year, so 29 February gives invalid_datetime. 2000, divisible by 400, is a
    // leap year, so its 29 February is one day before 1 March.
    EXPECT_EQ(make_date(2001, 2, 29), invalid_datetime);
    EXPECT_EQ(make_date(2000, 2, 29) + ms_per_day, make_date(2000, 3, 1));
    // Years outside 1 to 9999 are refused.
    EXPECT_EQ(make_date(0, 1, 1), invalid_datetime);
    EXPECT_EQ(make_date(10000, 1, 1), invalid_datetime);
    // Days are numbered from Sunday as 0 to Saturday as 6.
    EXPECT_EQ(day_of_week(make_date(1994, 11, 6)), 0);  // a Sunday
    EXPECT_EQ(day_of_week(make_date(2000, 1, 1)), 6);   // a Saturday
    int y, mo, d, h, mi, s;
    ASSERT_TRUE(split_datetime(make_date(2024, 12, 31) + make_time(23, 59, 58), y, mo, d, h, mi, s));
    EXPECT_EQ(y, 2024); EXPECT_EQ(mo, 12); EXPECT_EQ(d, 31);
    EXPECT_EQ(h, 23); EXPECT_EQ(mi, 59); EXPECT_EQ(s, 58);
    // Whole seconds survive the trip to this count and back.
    EXPECT_EQ(to_unix_time(from_unix_time(1700000000)), 1700000000);
}

TEST(TextMap, NamesIgnoreCaseAndEmptyValuesRemove) {
    textmap map;
    textmap_put(map, "Dir", "2");
    EXPECT_EQ(textmap_get(map, "DIr"), "2");
    // A second put under any case of the same name replaces the value instead of adding an entry.
    textmap_put(map, "DIR", "3");
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(textmap_get(map, "dir"), "3");
    // An empty value removes the entry, and a name that is absent reads as "".
    textmap_put(map, "dir", "");
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(textmap_get(map, "missing"), "");
}

TEST(SortedTextList, KeepsNamesThatDifferOnlyByCase) {
    // Names equal but for case are both kept, and their order between them is left open. Sorting
    // ignores case, so "b.mp3" comes before "C.mp3".
    sorted_text_list list{"b.mp3", "A.mp3", "a.mp3", "C.mp3"};
    std::vector<std::string> order(list.begin(), list.end());
    ASSERT_EQ(order.size(), 4u);
    EXPECT_TRUE(equal_ignoring_case(order[0], "a.mp3"));
    EXPECT_TRUE(equal_ignoring_case(order[1], "a.mp3"));
    EXPECT_EQ(order[2], "b.mp3");
    EXPECT_EQ(order[3], "C.mp3");
    EXPECT_EQ(to_lower_ascii("ÉtÉ ABC"), "ÉtÉ abc");  // UTF-8 bytes untouched
}

// One address type for peers, interfaces and hosts: read from a socket
// address as it stands, printed, tested for loopback; an IPv4 address inside
// IPv6 is IPv4 only once unmapped.
TEST(IpAddress, ReadsPrintsAndTellsLoopback) {
    struct row {
        const char* written;
        bool loopback;
        const char* unmapped;
    };
    const row rows[] = {
        {"127.0.0.1", true, "127.0.0.1"},
        {"127.255.0.9", true, "127.255.0.9"},
        {"100.20.3.255", false, "100.20.3.255"},
        {"0.0.0.0", false, "0.0.0.0"},
        {"::1", true, "::1"},
        {"::ffff:127.0.0.1", false, "127.0.0.1"},
        {"::ffff:192.0.2.2", false, "192.0.2.2"},
        {"::127.0.0.1", false, "::127.0.0.1"},
        {"2001:db8::1", false, "2001:db8::1"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.written);
        sockaddr_storage storage{};
        // IPv4 is tried first, and only text it rejects must parse as IPv6. The family is set to
        // match, so address_of reads the right layout.
        if (inet_pton(AF_INET, r.written, &reinterpret_cast<sockaddr_in&>(storage).sin_addr) == 1) {
            storage.ss_family = AF_INET;
        } else {
            ASSERT_EQ(inet_pton(AF_INET6, r.written, &reinterpret_cast<sockaddr_in6&>(storage).sin6_addr), 1);
            storage.ss_family = AF_INET6;
        }
        std::optional<ipaddress> read = address_of(reinterpret_cast<const sockaddr*>(&storage));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->text(), r.written);
        EXPECT_EQ(read->is_loopback(), r.loopback);
        EXPECT_EQ(read->unmapped().text(), r.unmapped);
        // An address equals its unmapped form only when unmapping leaves its text as it was, which
        // excludes the ::ffff: rows alone.
        EXPECT_EQ(read->unmapped() == *read, std::string(r.unmapped) == r.written);
    }
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // htonl puts the loopback value in network order, which must equal the four bytes 127.0.0.1.
    EXPECT_EQ(address_of(reinterpret_cast<const sockaddr*>(&v4)), (ipaddress{{127, 0, 0, 1}}));
    sockaddr unix_address{};
    unix_address.sa_family = AF_UNIX;
    // A family other than IPv4 or IPv6, and a null pointer, both give no address.
    EXPECT_FALSE(address_of(&unix_address).has_value());
    EXPECT_FALSE(address_of(nullptr).has_value());
}

}  // namespace
}  // namespace qs
