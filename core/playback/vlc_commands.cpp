#include "playback/vlc_commands.h"

#include "playback/background_stop.h"
#include "playback/slideshow_registry.h"
#include "playback/vlc_link.h"
#include "playback/vlc_process.h"

namespace qs {

bool close_vlc() {
    // Whichever module runs the slideshow, it shows nothing once VLC is gone;
    // nor is a background picture left to stop.
    stop_any_slideshow();
    cancel_background_stop();
    const bool ok = send_vlc_command("shutdown", false);
    stop_vlc();
    if (!ok) log_failed_vlc_command();
    return ok;
}

namespace {

// The commands after which VLC plays, paused or not before.
bool plays_on(const std::string& command) {
    return command == "play" || command.rfind("play&", 0) == 0 || command == "next" || command == "previous";
}

}  // namespace

bool run_vlc_command_http(const std::string& command) {
    if (command == "close" || command == "shutdown") return close_vlc();
    if (command == "stop") stop_any_slideshow();
    if (command == "pause") {
        const bool held = hold_any_slideshow(slideshow_hold::toggle);
        const bool ok = send_vlc_command(command);
        // VLC did not pause (or play on): the slideshow goes on as it was.
        if (!ok) hold_any_slideshow(held ? slideshow_hold::resume : slideshow_hold::hold);
        return ok;
    }
    const bool ok = send_vlc_command(command);
    if (ok && plays_on(command)) hold_any_slideshow(slideshow_hold::resume);
    return ok;
}

}  // namespace qs
