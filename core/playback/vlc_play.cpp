#include "playback/vlc_play.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "playback/background_stop.h"
#include "playback/play_check.h"
#include "playback/playlist_lock.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_link.h"
#include "playback/vlc_process.h"
#include "playback/vlc_start_items.h"
#include "playback/vlc_status.h"
#include "util/log.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs {

namespace {

// Start threads are joined, never detached: once joined, none of them runs
// this module's code any more.
struct start_thread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};
std::mutex start_threads_lock;
std::vector<start_thread> start_threads;

// A plug-in's copy of this code goes away when its library is freed, and the
// program's at exit: no start thread may still run it then.
struct start_threads_guard {
    ~start_threads_guard() { wait_vlc_start_threads(); }
} start_threads_guard_instance;

// Sends "empty" to a VLC that was there already; true when its playlist is
// empty (one started just now holds nothing, and is sent nothing).
bool empty_vlc_playlist(vlc_start_outcome outcome) {
    // A VLC started just now holds nothing yet: emptying it would only cost
    // the first play one more exchange with VLC.
    return outcome == vlc_start_outcome::started || send_vlc_command("empty");
}

// Adds the MRL to VLC's playlist (backslashes doubled, then every byte but
// letters, digits and "-._~" encoded: VLC's reading of the query cuts a
// value at '=' as well as at '&') and plays the first item that the position
// page names.
void send_mrl_to_vlc(const std::string& mrl) {
    playlist_turn turn;
    write_log(log_info, "Ajout de [%s] à la playlist de VLC", log_excerpt(mrl).c_str());
    std::string doubled = mrl;
    replace_all(doubled, "\\", "\\\\");
    send_vlc_command("add&mrl=" + url_encode_component(doubled));
    std::string first = text_between(fetch_vlc_position(), "<first>", "</first>");
    send_vlc_command("play&item=" + first);
}

void run_start_thread(const std::string& mrl) {
    if (mrl.empty()) {
        ensure_vlc_running();
        return;
    }
    playlist_turn turn;
    note_vlc_messages_before_play();
    vlc_start_outcome outcome = ensure_vlc_running(vlc_start_items(mrl).value_or(std::vector<std::string>()));
    if (outcome == vlc_start_outcome::failed || outcome == vlc_start_outcome::playing) return;
    if (empty_vlc_playlist(outcome)) send_mrl_to_vlc(mrl);
}

}  // namespace

bool play_mrl(const std::string& mrl) {
    playlist_turn turn;
    // First: whatever happens below, a background picture's pending stop,
    // whichever module showed it, must not stop what is now asked for.
    cancel_background_stop();
    note_vlc_messages_before_play();
    if (read_setting(settings_file, "Settings", "ReuseVLC", "1") == "0") close_vlc();
    // A VLC started for this play gets it on its command line and plays at
    // once; one already there is sent empty, add and play.
    const std::vector<std::string> items = vlc_start_items(mrl).value_or(std::vector<std::string>());
    vlc_start_outcome outcome = ensure_vlc_running(items);
    if (outcome == vlc_start_outcome::failed) return false;
    if (outcome != vlc_start_outcome::playing && !empty_vlc_playlist(outcome)) {
        write_log(log_error,
                  "VLC est sensé être démarré mais Quillstream ne peut communiquer avec lui. "
                  "Redémarrage de VLC.");
        close_vlc();
        outcome = ensure_vlc_running(items);
        if (outcome == vlc_start_outcome::failed) return false;
        if (outcome != vlc_start_outcome::playing && !empty_vlc_playlist(outcome)) return false;
    }
    // Started with it, VLC has it on its playlist already.
    if (outcome == vlc_start_outcome::playing)
        write_log(log_info, "Ajout de [%s] à la playlist de VLC", log_excerpt(mrl).c_str());
    else
        send_mrl_to_vlc(mrl);
    return true;
}

bool play_entries(const playlist_entries& entries) {
    playlist_turn turn;
    return play_mrl(build_playlist(entries));
}

void start_vlc(const std::string& mrl) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard guard(start_threads_lock);
    // Threads that have finished are joined here, so the list stays short.
    std::erase_if(start_threads, [](start_thread& t) {
        if (!*t.done) return false;
        t.thread.join();
        return true;
    });
    start_threads.push_back({std::thread([mrl, done] {
                                 run_start_thread(mrl);
                                 *done = true;
                             }),
                             done});
}

void wait_vlc_start_threads() {
    std::vector<start_thread> running;
    {
        std::lock_guard guard(start_threads_lock);
        running.swap(start_threads);
    }
    for (auto& t : running) {
        if (t.thread.get_id() == std::this_thread::get_id())
            t.thread.detach();  // a start thread cannot wait for itself
        else
            t.thread.join();
    }
}

}  // namespace qs
