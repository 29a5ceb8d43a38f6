#include "support/headless_chromium.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace qs::test {

std::string render_in_chromium(const std::string& url, const std::string& profile_folder, int virtual_time_ms) {
    std::string output = profile_folder + "/dom.html";
    std::vector<std::string> words = {chromium_path, "--headless", "--no-sandbox", "--disable-gpu",
                                      "--disable-quic", "--no-first-run", "--disable-background-networking",
                                      "--disable-component-update", "--disable-sync",
                                      "--user-data-dir=" + profile_folder, "--window-size=720,576"};
    if (virtual_time_ms > 0) words.push_back("--virtual-time-budget=" + std::to_string(virtual_time_ms));
    words.insert(words.end(), {"--dump-dom", url});
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int error = posix_spawn(&pid, chromium_path, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return "";
    int status = 0;
    waitpid(pid, &status, 0);
    return temp_folder::read(output);
}

}  // namespace qs::test
