// The program without its tray icon: it serves from its own folder until a
// quit is requested.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/paths.h"
#include "server/http_server.h"

int main() {
    // Every relative path (settings, log, skins, plug-ins) is the program folder's.
    std::string folder = qs::get_program_folder();
    if (folder.empty() || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "Quillstream: cannot change to the program folder\n");
        return 2;
    }
    // A peer that went away shows as a failed write, never as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    qs::http_server server;
    server.run_server();
    return 0;
}
