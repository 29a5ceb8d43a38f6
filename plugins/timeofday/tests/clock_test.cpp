#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "base/stream.h"
#include "clock_text.h"
#include "pages/plugin_host.h"
#include "program/builtin_pages.h"
#include "pages/template_engine.h"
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

// A time zone of the test's own in which the local time is hour:minute now:
// it holds until the minute turns. The zone in force before comes back at
// the end.
class local_time_set_to {
public:
    local_time_set_to(int hour, int minute) {
        const char* zone = std::getenv("TZ");
        saved_ = zone ? std::optional<std::string>(zone) : std::nullopt;
        const std::time_t now = std::time(nullptr);
        minute_ = now / 60;
        int offset = ((hour * 60 + minute - int(minute_ % 1440)) % 1440 + 1440) % 1440;
        if (offset >= 720) offset -= 1440;
        // POSIX zones give the offset to add to local time to get UTC.
        char rule[32];
        std::snprintf(rule, sizeof rule, "QST%c%02d:%02d", offset > 0 ? '-' : '+', std::abs(offset) / 60,
                      std::abs(offset) % 60);
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    ~local_time_set_to() {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    // Whether it is still the minute the zone was made for.
    bool holds() const { return std::time(nullptr) / 60 == minute_; }

private:
    std::optional<std::string> saved_;
    std::time_t minute_ = 0;
};

// Through the plug-in library as a page loads it: attributes that look like
// a format or a size change nothing.
TEST(Clock, TagIgnoresItsAttributes) {
    page_engine_folder folder;
    folder.add_staged_plugin("timeofday", "qs_timeofday.so");
    load_plugins(builtin_pages());
    folder.dir.write("page.tpl", "[<content Type=\"Clock\" Format=\"%Y\" Size=\"40\">]");
    // A page drawn across the turn of a minute shows nothing: it is drawn again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        local_time_set_to morning(9, 5);
        outmemory out;
        http_request request(nullptr, &out, ipaddress{});
        request.uri = "/page";
        render_template_file(request, "page.tpl");
        if (!morning.holds()) continue;
        EXPECT_EQ(out.text(), "[09:05]\n");
        return;
    }
    FAIL() << "every page was drawn across the turn of a minute";
}

}  // namespace
}  // namespace qs::test
