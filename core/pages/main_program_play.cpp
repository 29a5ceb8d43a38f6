/*
 * Lets a plug-in hand playback to the main program's tools page, falling back to this module's own
 * VLC control. It answers with the play page unless VLC already stopped on an unreadable disc.
 */
#include "pages/main_program_play.h"

#include "pages/dispatcher.h"
#include "pages/tools_client.h"
#include "pages/unplayable_page.h"
#include "playback/play_check.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_play.h"
#include "playback/vlc_status.h"

namespace qs {

void play_through_main_program(const std::string& playlist) {
    // A true return means the main program took the playlist, so this module leaves VLC alone.
    if (send_tools_command(("run_playlist?" + playlist).c_str(), nullptr, 0)) return;
    run_vlc_command_http("close");
    play_mrl(playlist);
}

void answer_with_play_page(http_request& request) {
    // A disc VLC stopped on at once is not shown as playing.
    vlc_status_values status;
    if (read_vlc_status(status) && !status.unreadable.empty())
        show_stopped_by_vlc(request, status.unreadable, vlc_failure_reason());
    send_tools_command("set_page?play", nullptr, 0);
    show_page(request, page_play);
}

}  // namespace qs
