#include <gtest/gtest.h>

#include <ctime>

#include "base/stream.h"
#include "clock_text.h"
#include "pages/plugin_host.h"
#include "server/http_request.h"
#include "support/page_engine_folder.h"

namespace qs::test {
namespace {

std::time_t local_time_today(int hour, int minute) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TEST(Clock, ShowsLocalHoursAndMinutesOnTwoDigits) {
    EXPECT_EQ(timeofday::format_time_of_day(local_time_today(9, 5)), "09:05");
    EXPECT_EQ(timeofday::format_time_of_day(local_time_today(21, 30)), "21:30");
    EXPECT_EQ(timeofday::format_time_of_day(local_time_today(0, 0)), "00:00");
}

// Through the plug-in library as a page loads it: attributes that look like
// a format or a size change nothing.
TEST(Clock, TagIgnoresItsAttributes) {
    page_engine_folder folder;
    folder.add_staged_plugin("timeofday", "qs_timeofday.so");
    load_plugins();
    folder.dir.write("page.tpl", "[<content Type=\"Clock\" Format=\"%Y\" Size=\"40\">]");
    outmemory out;
    http_request request(nullptr, &out, ipaddress{});
    request.uri = "/page";
    std::string before = timeofday::format_time_of_day(std::time(nullptr));
    request.render_template_file("page.tpl");
    std::string after = timeofday::format_time_of_day(std::time(nullptr));
    EXPECT_TRUE(out.text() == "[" + before + "]\n" || out.text() == "[" + after + "]\n") << out.text();
}

}  // namespace
}  // namespace qs::test
