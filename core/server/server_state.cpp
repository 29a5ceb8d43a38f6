#include "server/server_state.h"

namespace qs {

int server_port = 8080;
int client_limit = 30;
std::string content_root = ".";
std::string host_name;
std::atomic<bool> quit_requested{false};
datetime server_start_time = invalid_datetime;

// Also called from signal handlers: the store must be lock-free.
static_assert(std::atomic<bool>::is_always_lock_free);
void request_quit() { quit_requested = true; }

}  // namespace qs
