#pragma once
// The staged program folder (executable, plug-ins, skins, http_vlc) copied
// into a temporary folder and run there as a child process (test_children.h),
// on a port reserved for it, for tests that go through the whole server:
//
//   qs::test::staged_program program;           // copies, does not start
//   program.folder.write("Quillstream.xml", ...);
//   program.start({{"QS_VLC_HTTP_PORT", "..."}});
//   auto page = program.get("/list?path=/tmp/x/", "/skin/list.tpl");
//
// The program records power actions in its folder instead of acting
// (power_actions()); its standard output and error go to program-output.log
// there. It keeps its port from one start to the next. The destructor ends the
// program (/quit, else SIGTERM, then SIGKILL), waits for it, and kills what is
// left of the process groups of its runs (a VLC it left running).
#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/box_referer.h"
#include "support/fake_http_server.h"
#include "support/temp_folder.h"

namespace qs::test {

struct http_answer {
    int status = 0;        // 0 when nothing came back
    std::string head;      // status line and headers
    std::string body;
    // Value of the first header of that name (any case), "" when absent.
    std::string header(const std::string& name) const;
};

// Whether the process exists and has not ended (a zombie has ended).
bool process_is_running(pid_t pid);
// The target of the first unquoted link "<a href=X>" of the page whose target
// begins with the prefix, "" when there is none.
std::string unquoted_link_starting(const std::string& page, const std::string& prefix);

class staged_program {
public:
    staged_program();
    ~staged_program();
    staged_program(const staged_program&) = delete;
    staged_program& operator=(const staged_program&) = delete;

    // The port the next start listens on, in place of the reserved one (0:
    // the reserved one).
    void listen_on(int port) { chosen_port_ = port; }
    // A port reserved for as long as this object lives (reserved_port), for
    // the program's VLC ports: its number.
    std::string reserve_port();
    // Starts the program with QS_HTTP_PORT set and these variables added, and
    // waits until it accepts connections; false when it did not.
    bool start(const std::map<std::string, std::string>& environment = {});
    // Starts it and waits (at most limit) for it to end by itself, as a
    // start-up error ends it; its exit code, or -1 when it did not exit.
    int run_until_exit(const std::map<std::string, std::string>& environment = {},
                       std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Writes the settings file: these sections inside its root, and no
    // background picture (nothing that could start VLC).
    void write_settings(const std::string& sections);
    // Starts it against a fake VLC answering on vlc_port: no background
    // picture, and no VLC program that could start. The variables are added
    // as with start.
    bool start_with_fake_vlc(int vlc_port, const std::map<std::string, std::string>& environment = {});
    // Starts it with the real VLC, hidden, streaming over UDP to a port
    // nobody reads (so at the pace of the film), with the skin's background
    // picture on the menu pages only when asked; that VLC is shut down when
    // the program stops, whatever happened. The settings file is replaced.
    bool start_with_real_vlc(bool background = false);
    // Ends it with /quit, or with that signal; true when it ended within the
    // time.
    bool stop(int signal_number = 0);
    // Waits for it to end by itself; true when it did within the time (its
    // wait status is then in exit_status()).
    bool wait_for_exit(std::chrono::milliseconds limit);
    // The wait status (waitpid) of the program once stop() has ended it,
    // -1 before.
    int exit_status() const { return exit_status_; }

    // GET <uri> HTTP/1.0 with Host and, unless "", Referer (a path of the
    // program, written after its address). A 303 to a page of the program
    // (what a save answers) is followed, as a browser follows it.
    http_answer get(const std::string& uri, const std::string& referer = box_home_page) const;
    // The request's bytes as they stand, on a connection of its own.
    http_answer send(const std::string& request) const;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // The program's child processes that are still running (from /proc),
    // those whose command starts with command_prefix ("vlc") when given.
    std::vector<pid_t> child_processes(const std::string& command_prefix = "") const;

    // The power actions the program was asked for, one name a line
    // ("poweroff", "suspend", "screenoff"): it records them in its folder
    // instead of acting.
    std::string power_actions() const;

    temp_folder folder;

private:
    static constexpr const char* power_record_file = "power_actions.txt";
    static constexpr const char* output_file = "program-output.log";

    bool spawn(const std::map<std::string, std::string>& environment);
    bool end_program(int signal_number);

    pid_t pid_ = -1;
    reserved_port http_port_;
    std::vector<std::unique_ptr<reserved_port>> vlc_ports_;
    std::vector<pid_t> runs_;  // the process group of each start
    int port_ = 0;
    int real_vlc_port_ = 0;
    int chosen_port_ = 0;
    int exit_status_ = -1;
};

}  // namespace qs::test
