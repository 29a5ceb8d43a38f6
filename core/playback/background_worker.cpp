#include "playback/background_worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "playback/background_media.h"
#include "playback/background_stop.h"
#include "playback/playlist_lock.h"
#include "playback/process_slots.h"
#include "util/log.h"

namespace qs {
namespace {

// This module's worker. Only the module that owns the program's slot ever
// starts it. A thread still joinable when its std::thread is destroyed ends
// the process, and one running once the module's code is gone crashes it: so
// it is joined at the latest when the module ends.
class request_worker {
public:
    ~request_worker() { end(false); }

    void request(const std::string& path, bool force) {
        std::lock_guard hold(lock_);
        if (ending_) return;
        pending_ = asked{path, force};
        changed_.notify_all();
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                pending_.reset();  // no thread to spare: this picture is not shown
            }
        }
    }

    void drop() {
        if (std::this_thread::get_id() == worker_id_) return;  // its own play
        // A picture being handed to VLC is let finish, its stop scheduled:
        // the play that called this comes after it, and cancels that stop.
        std::lock_guard playing(play_lock_);
        std::lock_guard hold(lock_);
        ++plays_;
        pending_.reset();
        changed_.notify_all();
    }

    bool wait_idle(std::chrono::milliseconds limit) {
        std::unique_lock hold(lock_);
        return changed_.wait_for(hold, limit, [&] { return !pending_ && !busy_; });
    }

    // With `again`, later requests start the worker anew; without, the
    // module is ending and it stays ended.
    void end(bool again) {
        {
            std::lock_guard hold(lock_);
            ending_ = true;
            pending_.reset();
            changed_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
        std::lock_guard hold(lock_);
        if (again) ending_ = false;
    }

private:
    struct asked {
        std::string path;
        bool force;
    };

    void run() {
        worker_id_ = std::this_thread::get_id();
        std::unique_lock hold(lock_);
        for (;;) {
            changed_.wait(hold, [&] { return pending_ || ending_; });
            if (ending_) {
                worker_id_ = std::thread::id();  // a later thread may get the same id
                return;
            }
            const asked next = std::move(*pending_);
            pending_.reset();
            busy_ = true;
            const uint64_t plays = plays_;
            hold.unlock();
            try {
                show(next, plays);
            } catch (const std::exception& error) {
                write_log(log_error, "Image de fond %s non affichée : %s", next.path.c_str(), error.what());
            }
            hold.lock();
            busy_ = false;
            changed_.notify_all();
        }
    }

    // `plays`: the count of plays begun elsewhere when the request was taken.
    void show(const asked& next, uint64_t plays) {
        if (decide_background_media(next.path, next.force) != background_decision::to_play) return;
        // The last look, the play and its stop are one step to every other
        // play (drop): it comes before them, or they call it off. The
        // program's playlist turn first: a play holds it when it drops.
        playlist_turn turn;
        std::lock_guard playing(play_lock_);
        {
            std::lock_guard hold(lock_);
            // Nothing played since the request was taken, nothing newer waits.
            if (ending_ || plays_ != plays || pending_) return;
        }
        if (hand_background_to_vlc(next.path)) schedule_background_stop(false);
    }

    std::mutex play_lock_;  // held while a picture is handed to VLC; taken after the playlist turn, before lock_
    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<asked> pending_;  // the newest request not yet begun; under lock_
    bool busy_ = false;             // a request is being decided or played; under lock_
    uint64_t plays_ = 0;            // plays begun elsewhere since the start; under lock_
    bool ending_ = false;           // under lock_
    std::thread thread_;            // started under lock_, joined by end()
    std::atomic<std::thread::id> worker_id_;  // set by the worker itself
};

// Made on first use, after the statics its thread uses: destroyed, and its
// thread joined, before them.
request_worker& module_worker() {
    static request_worker worker;
    return worker;
}

}  // namespace

void request_background_here(const char* path, bool force) { module_worker().request(path, force); }
void drop_background_requests_here() { module_worker().drop(); }
bool wait_background_idle_here(long long limit_ms) {
    return module_worker().wait_idle(std::chrono::milliseconds(limit_ms));
}

void end_background_requests() { module_worker().end(true); }

}  // namespace qs
