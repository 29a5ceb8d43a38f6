// The program: it runs from its own folder and serves until a quit is
// requested, with its tray icon where a desktop has one.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/paths.h"
#include "tray_app.h"

int main(int argc, char** argv) {
    // Every relative path (settings, log, skins, plug-ins) is the program folder's.
    std::string folder = qs::get_program_folder();
    if (folder.empty() || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "Quillstream: cannot change to the program folder\n");
        return 2;
    }
    // A peer that went away shows as a failed write, never as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    qs::CTrayApp the_tray_app(argc, argv);
    return the_tray_app.InitInstance();
}
