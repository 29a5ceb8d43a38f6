#include "playback/background_media.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/files.h"
#include "playback/playlist.h"
#include "playback/slideshow.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_status.h"
#include "util/skin.h"
#include "util/text.h"

namespace qs {
namespace {

using clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds show_time{5000};   // how long background media plays
constexpr milliseconds poll_limit{5000};  // how long to wait for it to start
constexpr milliseconds poll_pause{500};

// The stop-after-play threads of this module. A thread still joinable when
// its std::thread is destroyed ends the process (std::terminate), and one
// still running once the module's code and statics are gone crashes it; so
// the threads are joined at the latest when the module ends (the program's
// exit, a plug-in's unload), and their waits are cut short then.
class stop_threads {
public:
    ~stop_threads() { end_all(false); }

    void start() {
        reap(false);
        auto t = std::make_unique<entry>();
        entry* raw = t.get();
        std::lock_guard<std::mutex> hold(lock_);
        raw->thread = std::thread([this, raw] {
            stop_after_play();
            raw->done = true;
        });
        threads_.push_back(std::move(t));
    }

    // Cuts every wait short, waits for every thread, then lets new ones wait
    // again. With send_stop, a picture already shown is stopped at once, as
    // it would have been at the end of its time.
    void end_all(bool send_stop) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            ending_ = send_stop ? ending_with_stop : ending_quietly;
        }
        wake_.notify_all();
        reap(true);
        std::lock_guard<std::mutex> hold(lock_);
        // Once the module's statics go, it stays ended.
        if (send_stop) ending_ = running;
    }

    // Waits until VLC plays the first item of its playlist, lets it play
    // five seconds, then stops it unless another play has begun meanwhile.
    void stop_after_play() {
        const auto t0 = clock::now();
        for (;;) {
            const std::string position = fetch_vlc_position();
            const std::string first = text_between(position, "<first>", "</first>");
            const std::string current = text_between(position, "<current>", "</current>");
            if (!first.empty() && first == current) {
                if (pause(show_time) == ending_quietly) return;
                if (background_stop_pending) run_vlc_command_http("stop");
                return;
            }
            if (clock::now() - t0 > poll_limit) return;
            if (pause(poll_pause) != running) return;
        }
    }

private:
    enum state { running, ending_with_stop, ending_quietly };

    struct entry {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    // Sleeps for the time unless the module ends first; the state then.
    state pause(milliseconds time) {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait_for(hold, time, [this] { return ending_ != running; });
        return ending_;
    }

    // Joins the threads that have ended; with all, waits for every one.
    void reap(bool all) {
        std::list<std::unique_ptr<entry>> ended;
        {
            std::lock_guard<std::mutex> hold(lock_);
            for (auto it = threads_.begin(); it != threads_.end();) {
                if (all || (*it)->done) {
                    ended.push_back(std::move(*it));
                    it = threads_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& t : ended) t->thread.join();
    }

    std::mutex lock_;
    std::condition_variable wake_;
    state ending_ = running;
    std::list<std::unique_ptr<entry>> threads_;
};

// Made on first use, so after every static the threads use (those of the
// HTTP client, the settings, the log): it is destroyed, and its threads
// joined, before any of them.
stop_threads& module_stop_threads() {
    static stop_threads threads;
    return threads;
}

void start_stop_thread(bool wait) {
    stop_threads& threads = module_stop_threads();
    background_stop_pending = true;
    if (wait) {
        std::thread([&threads] { threads.stop_after_play(); }).join();
        return;
    }
    threads.start();
}

using clear_function = void (*)();
std::atomic<clear_function> cached_clear{nullptr};

}  // namespace

bool play_background_media(const std::string& path, bool force, bool wait) {
    const std::string media = text_between(fetch_vlc_status(), "<media>", "</media>");
    if (playlist_display_name(path) == media) return true;
    if (!media.empty() && media.rfind("background", 0) != 0 && !force) return false;

    const std::string file = build_playlist({playlist_entry(to_backslashes(get_full_path(path)), 0)});
    play_mrl(file);
    start_stop_thread(wait);
    return true;
}

bool put_skin_background(bool force, bool wait) {
    const std::string picture = get_skin_background();
    if (picture.empty()) return false;
    return play_background_media(get_skin_dir() + picture, force, wait);
}

void play_media_file(const std::string& path, int start_time) {
    play_mrl(build_playlist({playlist_entry(path, start_time)}));
}

void clear_folder_num_keys() {
    clear_function clear = cached_clear;
    if (!clear) {
        // The reference is kept for the rest of the run, so the address stays
        // valid when the plug-ins are unloaded and loaded again.
        void* library = dlopen("plugins/base/qs_folderview.so", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        clear = reinterpret_cast<clear_function>(dlsym(library, "do_clear_num_keys"));
        if (!clear) {
            dlclose(library);  // looked for again on the next call
            return;
        }
        cached_clear = clear;
    }
    clear();
}

void wait_background_stop_threads() { module_stop_threads().end_all(true); }

}  // namespace qs
