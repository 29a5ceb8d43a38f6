#pragma once
// The remote-control pages used while something plays: "/control?<VLC
// command>", "/seek" (minutes forward or back, or a position) and
// "/wait?<local URL>" (a "please wait" page that moves on at once).
#include <string>
#include <string_view>

namespace qs {

class http_request;

// Returns without answering (404 by the dispatcher) when the URI has no "?".
// A command that is not the player's (is_player_command) gets 400 and a log
// line, and VLC gets nothing.
void handle_control_request(http_request& request);

// The commands /control hands VLC, as the skins' pages send them: pause,
// stop, next, previous, close, fullscreen, play with an item id, seek and
// volume with their one value. VLC's playlist is filled and emptied only
// through the program's own pages, which write its items.
bool is_player_command(std::string_view command);
[[noreturn]] void handle_seek_request(http_request& request);
[[noreturn]] void handle_wait_request(http_request& request);

// The VLC command to send for "previous" or "next" given VLC's status and
// position pages: a wrap-around to the other end of the playlist when looping
// (loop "1"), "" when there is nothing to send over HTTP. *chapter_step gets
// the RC command when a DVD plays ("" otherwise).
std::string playlist_step_command(const std::string& command, const std::string& status,
                                  const std::string& position, const std::string& loop,
                                  std::string* chapter_step);

// "seek&seek_value=..." for the /seek parameters; "" when none asks for a seek.
std::string seek_command(const std::string& query_uri);

}  // namespace qs
