// The program: it runs from its own folder and serves until a quit is
// requested, with its tray icon where a desktop has one.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/paths.h"
#include "platform/power.h"
#include "platform/system_power.h"
#include "program/http_server.h"
#include "server/server_state.h"
#include "tray_app.h"

namespace {

// A service manager's SIGTERM or a Ctrl-C ends the program the way /quit does
// (connections ended, plug-ins unloaded, VLC stopped): the handler only sets
// the quit flag, a lock-free atomic store. A second signal ends it at once.
void quit_on_signal(int) { qs::request_quit(); }

void quit_on(int signal_number) {
    struct sigaction action {};
    action.sa_handler = quit_on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Every relative path (settings, log, skins, plug-ins) is the program folder's.
    std::string folder = qs::get_program_folder();
    if (folder.empty() || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "Quillstream: cannot change to the program folder\n");
        return 2;
    }
    // A peer that went away shows as a failed write, never as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // The test runs set QS_POWER_RECORD: power actions are then written to
    // that file, and the PC is never powered off.
    const char* power_record = std::getenv("QS_POWER_RECORD");
    qs::recording_power_control recorder(power_record ? power_record : "");
    qs::install_power_control(power_record ? static_cast<qs::power_control*>(&recorder)
                                           : &qs::system_power_control());
    // The flag is found before a signal may come to set it.
    qs::clear_quit_request();
    quit_on(SIGTERM);
    quit_on(SIGINT);
    qs::CTrayApp the_tray_app(argc, argv);
    int status = the_tray_app.InitInstance();
    qs::install_power_control(nullptr);
    return status;
}
