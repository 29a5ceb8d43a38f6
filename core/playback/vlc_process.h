#pragma once
// The VLC process: started with our command line, ended by its process id.
// Each module that links the core (the program, each plug-in) has its own
// copy of this state, so only the module that started VLC counts it as
// started.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qs {

// Process id of the VLC this module started last; 0 when none runs (or the
// program file could not be started).
extern std::atomic<int64_t> vlc_process;
// VLC was started by this module and not stopped since. Set by every start,
// even one whose program could not run.
extern std::atomic<bool> vlc_started;

// Ports of VLC's HTTP and RC interfaces: QS_VLC_HTTP_PORT and QS_VLC_RC_PORT
// from the environment, else 8081 and 8082.
int vlc_http_port();
int vlc_rc_port();
// "http://127.0.0.1:<http port>/" followed by the page.
std::string vlc_page_url(const std::string& page);

// VLC/HttpPassword, the secret of VLC's HTTP interface ("" when unset).
std::string vlc_http_password();
// Sets a fresh random VLC/HttpPassword when it is empty. The main program
// calls it at server start, before the plug-ins load; plug-ins only read it.
void ensure_vlc_http_password();

// The environment variable through which VLC's control page learns the path
// of our own playlist file.
constexpr const char* vlc_playlist_variable = "QS_PLAYLIST_FILE";

// VLC's arguments (after the program): interfaces, both bound to 127.0.0.1,
// our page folder, the password, then the options split into words.
std::vector<std::string> vlc_arguments(const std::string& options, bool visible,
                                       const std::string& password,
                                       const std::string& page_folder);

// Starts one more VLC on its own thread and returns at once. With an MRL, the
// thread waits (bounded) until VLC's status page answers with our password
// and then has it play the MRL (empty, add, play): VLC never gets the MRL on
// its command line.
void start_vlc(const std::string& mrl);
// Ends the VLC this module started (SIGTERM, then SIGKILL) and clears
// vlc_started.
void stop_vlc();
// Waits until every start thread of this module has ended. Called before
// this module's code goes away (plug-in unload, server stop).
void wait_vlc_start_threads();

// Whether a VLC answers its status page with our password right now.
bool vlc_answers();
// Polls vlc_answers until it is true (true), the time is up or the given
// process ended (false). A pid of 0 is not watched.
bool wait_for_vlc(std::chrono::milliseconds limit, int64_t pid);

}  // namespace qs
