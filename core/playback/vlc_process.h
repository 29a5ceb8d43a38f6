#pragma once
// The VLC process: started with our command line, ended by its process id.
// There is one VLC per program, whichever module (the program, a plug-in's
// copy of the core) asks for it: its process id and its start live in a
// program-wide slot (playback/process_slots.h), and checking for a VLC and
// starting one is a single step under the slot's lock.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qs {

// The environment variables through which VLC's control page learns the
// path of our own playlist file, and of the items it enqueues for it.
constexpr const char* vlc_playlist_variable = "QS_PLAYLIST_FILE";
constexpr const char* vlc_items_variable = "QS_PLAYLIST_ITEMS";

// VLC's arguments (after the program): its window when visible (no interface
// when it cannot open one), the HTTP interface on 127.0.0.1
// serving our page folder, the RC interface on its socket, VLC's options file
// (vlc_options.h: it holds the HTTP password, so nothing secret is on the
// command line), then the configured options split into words.
std::vector<std::string> vlc_arguments(const std::string& options, bool visible, const std::string& page_folder,
                                       const std::string& rc_socket, const std::string& options_file);

// Process id of the program's VLC, whichever module started it; 0 when none.
int64_t vlc_process_id();

enum class vlc_start_outcome {
    started,  // a new VLC answers; its playlist is empty
    playing,  // a new VLC answers, playing the items it was given
    running,  // the program's VLC runs, or one answers with our password
    failed,   // none could be started (the reason is logged), or the program stops
};

// Makes sure a VLC is there to take commands. The program's VLC is kept while
// it runs; else a VLC answering with our password (one left running by an
// earlier run of the program) is used; else VLC is started and waited for
// (bounded) until its status page answers. A VLC started here ends with the
// program however the program ends (spawn_tied_process), unless
// Settings/CloseVLCOnQuit asks that it stay after the program quits. A module that finds a start under
// way waits for it instead of starting another. A VLC started here with
// items (the words that follow "--" on its command line) plays them at once,
// the first one first.
vlc_start_outcome ensure_vlc_running(const std::vector<std::string>& items = {});

// Ends the program's VLC (SIGTERM, then SIGKILL). Nothing is sent to it
// first: closing the player is close_vlc (vlc_commands.h).
void stop_vlc();

// At the program's stop: a start under way gives up at once (its process is
// ended) and no other begins, so quitting never waits for a VLC that hangs.
void close_vlc_starts();
// At the server's start: VLC may be started again.
void open_vlc_starts();

// Whether a VLC answers its status page with our password right now.
bool vlc_answers();
// Polls VLC's status page until it answers with our password (true), or the
// time is up, the given process ended or the program stops (false). A pid of
// 0 is not watched.
bool wait_for_vlc(std::chrono::milliseconds limit, int64_t pid);

}  // namespace qs
