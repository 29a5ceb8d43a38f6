#include "playback/background_media.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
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

// Waits until VLC plays the first item of its playlist, lets it play five
// seconds, then stops it unless another play has begun meanwhile.
void stop_after_play() {
    const auto t0 = clock::now();
    for (;;) {
        const std::string position = fetch_vlc_position();
        const std::string first = text_between(position, "<first>", "</first>");
        const std::string current = text_between(position, "<current>", "</current>");
        if (!first.empty() && first == current) {
            std::this_thread::sleep_for(show_time);
            if (background_stop_pending) run_vlc_command_http("stop");
            return;
        }
        if (clock::now() - t0 > poll_limit) return;
        std::this_thread::sleep_for(poll_pause);
    }
}

// The stop-after-play threads of this module, kept so that they can be
// waited for before the module's code goes away.
struct stop_thread {
    std::thread thread;
    std::atomic<bool> done{false};
};
std::mutex threads_lock;
std::list<std::unique_ptr<stop_thread>> threads;

// Joins the threads that have ended; with all, waits for every one.
void join_threads(bool all) {
    std::list<std::unique_ptr<stop_thread>> ended;
    {
        std::lock_guard<std::mutex> lock(threads_lock);
        for (auto it = threads.begin(); it != threads.end();) {
            if (all || (*it)->done) {
                ended.push_back(std::move(*it));
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& t : ended) t->thread.join();
}

void start_stop_thread(bool wait) {
    join_threads(false);
    background_stop_pending = true;
    if (wait) {
        std::thread(stop_after_play).join();
        return;
    }
    auto t = std::make_unique<stop_thread>();
    stop_thread* raw = t.get();
    std::lock_guard<std::mutex> lock(threads_lock);
    raw->thread = std::thread([raw] {
        stop_after_play();
        raw->done = true;
    });
    threads.push_back(std::move(t));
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

void wait_background_stop_threads() { join_threads(true); }

}  // namespace qs
