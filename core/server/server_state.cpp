#include "server/server_state.h"

#include <algorithm>
#include <cstring>

#include "server/process_slots.h"

namespace qs {

int client_limit = 30;
std::string content_root = ".";

namespace {

qs_server_slot& program_server() { return QS_PROGRAM_SLOT(qs_process_server_slot); }

}  // namespace

int server_port() { return program_server().port; }
void set_server_port(int port) { program_server().port = port; }

std::string server_host_name() {
    qs_server_slot& slot = program_server();
    slot_lock hold(slot.lock);
    return slot.host_name;
}

void set_server_host_name(const std::string& name) {
    qs_server_slot& slot = program_server();
    slot_lock hold(slot.lock);
    // The name is at most 15 characters (platform/host_name.h); longer is cut.
    std::size_t length = std::min(name.size(), sizeof slot.host_name - 1);
    std::memcpy(slot.host_name, name.data(), length);
    slot.host_name[length] = '\0';
}

datetime server_start_time() { return program_server().start_time; }
void set_server_start_time(datetime start) { program_server().start_time = start; }

// Also called from signal handlers: the store must be lock-free, and the slot
// found before any signal comes (the program's start reads the port first).
static_assert(std::atomic<bool>::is_always_lock_free);
void request_quit() { program_server().quit_requested = true; }
bool quit_requested() { return program_server().quit_requested; }
void clear_quit_request() { program_server().quit_requested = false; }

}  // namespace qs
