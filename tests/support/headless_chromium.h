#pragma once
// Debian's Chromium, headless, as the PC's or the box's browser in tests:
//
//   std::string dom = qs::test::render_in_chromium(url, folder.make_dir("chromium/a"));
//
// answers the DOM after the page's scripts ran ("" when Chromium failed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs::test {

constexpr const char* chromium_path = "/usr/bin/chromium";

// Chromium's command line, headless, quiet, in a 720x576 window with a fresh
// profile in profile_folder; the caller adds what it asks of it.
std::vector<std::string> chromium_command(const std::string& profile_folder);

// Loads the URL in a 720x576 window with a fresh profile in profile_folder
// and dumps the DOM; virtual_time_ms, when above 0, lets the page's timers
// and network requests run that long first. The extra switches go on
// Chromium's command line.
std::string render_in_chromium(const std::string& url, const std::string& profile_folder,
                               int virtual_time_ms = 0, const std::vector<std::string>& extra_switches = {});

// The size of a page's document laid out in a 720x576 frame ({0, 0} when it
// did not load): a page that fits needs no scrolling. The page is framed by a
// checking page written as a static file into the server's program folder,
// so the frame's document is readable (same origin).
struct page_size {
    int width = 0;
    int height = 0;
};
page_size chromium_page_size(const std::string& server_url, const std::string& program_folder,
                             const std::string& path);
// Whether the page, so measured, loads and fits the box's 720x576 screen
// without scrolling; a failure names the path and the size it had.
::testing::AssertionResult fits_tv_screen(const std::string& server_url, const std::string& program_folder,
                                          const std::string& path);

}  // namespace qs::test
