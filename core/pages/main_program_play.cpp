#include "pages/main_program_play.h"

#include "pages/dispatcher.h"
#include "pages/tools_client.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_play.h"

namespace qs {

void play_through_main_program(const std::string& playlist) {
    if (send_tools_command(("run_playlist?" + playlist).c_str(), nullptr, 0)) return;
    run_vlc_command_http("close");
    play_mrl(playlist);
}

void answer_with_play_page(http_request& request) {
    send_tools_command("set_page?play", nullptr, 0);
    show_page(request, page_play);
}

}  // namespace qs
