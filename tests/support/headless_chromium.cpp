/*
 * Drives a headless Chromium as a child process, either to dump a page's DOM or to measure a
 * page's laid-out size through a framing page it writes itself. chromium_command builds the base
 * switches. render_in_chromium appends the virtual-time budget, the caller's switches and
 * --dump-dom, sends the child's stdout to dom.html in the profile folder and reads that file back.
 * chromium_page_size renders a frame page whose onload writes the framed document's size into a
 * data-size attribute, and fits_tv_screen checks that size against 720x576. A failed start or a
 * hung render gives an empty DOM, and so a {0, 0} size.
 */
#include "support/headless_chromium.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/eventually.h"
#include "support/temp_folder.h"
#include "support/test_children.h"

namespace qs::test {

namespace {

using namespace std::chrono_literals;

// The wall-clock bound on one render; once it passes, the child is ended and the DOM is returned
// as empty.
constexpr auto render_limit = 120s;

}  // namespace

std::vector<std::string> chromium_command(const std::string& profile_folder) {
    return {chromium_path, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile_folder, "--window-size=720,576"};
}

std::string render_in_chromium(const std::string& url, const std::string& profile_folder, int virtual_time_ms,
                               const std::vector<std::string>& extra_switches) {
    std::string output = profile_folder + "/dom.html";
    std::vector<std::string> words = chromium_command(profile_folder);
    if (virtual_time_ms > 0) words.push_back("--virtual-time-budget=" + std::to_string(virtual_time_ms));
    words.insert(words.end(), extra_switches.begin(), extra_switches.end());
    words.insert(words.end(), {"--dump-dom", url});
    // Removing the previous dump keeps an earlier render's DOM from being read as this one's.
    std::filesystem::remove(output);
    child_setup setup;
    setup.output_file = output;
    setup.error_file = profile_folder + "/chromium.log";
    // The first word is chromium_path itself, which is passed on its own, so only the words after
    // it become arguments.
    pid_t pid = start_child(chromium_path, {words.begin() + 1, words.end()}, setup);
    if (pid <= 0) return "";
    // A render takes seconds; one that hangs is ended rather than waited for.
    int status = 0;
    if (!eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, render_limit)) {
        end_child(pid, 2s);
        return "";
    }
    end_child_group(pid);  // its helpers, should any linger
    return temp_folder::read(output);
}

page_size chromium_page_size(const std::string& server_url, const std::string& program_folder,
                             const std::string& path) {
    // In the skins: of the program folder, the server serves nothing else.
    std::filesystem::create_directories(program_folder + "/skins");
    std::ofstream(program_folder + "/skins/chromium-size.html")
        << "<html><body style=\"margin:0\"><iframe id=frame width=720 height=576 frameborder=0 src=\""
        << path << "\"></iframe><script>onload = function () {"
        << " var page = frame.contentDocument.documentElement;"
        << " document.body.setAttribute('data-size', page.scrollWidth + 'x' + page.scrollHeight); };"
        << "</script></body></html>";
    // Each call gets a new numbered profile, so measurements in one process never share a profile
    // folder.
    static int count = 0;
    std::string profile = program_folder + "/chromium-profile-" + std::to_string(++count);
    std::filesystem::create_directories(profile);
    std::string dom = render_in_chromium(server_url + "/skins/chromium-size.html", profile, 5000);
    page_size size;
    size_t at = dom.find("data-size=\"");
    // 11 is the length of data-size=" so the scan starts at the digits: data-size="720x540" gives
    // width 720 and height 540. With no such attribute the size stays {0, 0}.
    if (at != std::string::npos) std::sscanf(dom.c_str() + at + 11, "%dx%d", &size.width, &size.height);
    return size;
}

::testing::AssertionResult fits_tv_screen(const std::string& server_url, const std::string& program_folder,
                                          const std::string& path) {
    page_size size = chromium_page_size(server_url, program_folder, path);
    // A zero height means the frame never loaded, so it fails even though 0 would fit. A page of
    // 720x577 fails by one row.
    if (size.height > 0 && size.width <= 720 && size.height <= 576) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << " measures " << size.width << "x" << size.height
                                         << " (0 high: it did not load)";
}

}  // namespace qs::test
