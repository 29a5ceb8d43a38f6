#include "program/http_server.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/errors.h"
#include "base/paths.h"
#include "net/browser_host.h"
#include "net/local_ports.h"
#include "net/socket_stream.h"
#include "pages/dispatcher.h"
#include "pages/plugin_host.h"
#include "program/builtin_pages.h"
#include "platform/host_name.h"
#include "playback/playlist.h"
#include "playback/vlc_commands.h"
#include "playback/vlc_link.h"
#include "playback/vlc_play.h"
#include "playback/vlc_process.h"
#include "server/client_access.h"
#include "server/connection_thread.h"
#include "server/host_check.h"
#include "server/server_state.h"
#include "util/atomic_file.h"
#include "util/favorites.h"
#include "util/log.h"
#include "util/settings.h"

namespace qs {

namespace {

// Accept wait: how long a quit request or a window event may wait.
constexpr int accept_wait_ms = 100;
// At stop, how long live connections are given to end.
constexpr int stop_wait_ms = 5000;
constexpr const char* log_file_name = "Quillstream.log";

// The one line a person starting the program from a terminal needs: where
// the box goes, and where to look when something goes wrong. When the boxes
// of that address's network are not let in (Security/AuthIP), the box would
// only meet a closed connection: the next line says so and how to mend it.
void announce_address() {
    const lan_interface lan = get_lan_interface();
    const std::string host = lan.address.empty() ? server_host_name() : lan.address;
    std::printf("Quillstream: open http://%s:%d/skin/home.tpl on the box; log: %s\n", host.c_str(), server_port(),
                get_full_path(log_file_name).c_str());
    const browser_host lan_host = read_browser_host(lan.address);
    if (lan_host.kind == host_kind::address && !is_allowed_client(lan_host.address)) {
        const std::string advice = "boxes on the network of " + lan.address + " are not let in: add " +
                                   authip_line_for(lan.address, lan.prefix_bits) + " to the Security section of " +
                                   get_full_path(settings_file) + ", then start Quillstream again";
        std::printf("Quillstream: %s\n", advice.c_str());
        write_log(log_warning, "%s", advice.c_str());
    }
    const std::string names = answered_names_line();
    std::printf("Quillstream: %s\n", names.c_str());
    write_log(log_info, "%s", names.c_str());
    std::fflush(stdout);
}

}  // namespace

http_server::http_server() = default;
http_server::~http_server() = default;

bool http_server::keep_running() { return !quit_requested(); }

void http_server::fatal_exit(const std::string& message) {
    write_log(log_fatal, "%s", message.c_str());
    // Whoever started the program sees why it stopped, log or no log,
    // named once.
    const char* speaker = message.starts_with("Quillstream ") ? "" : "Quillstream: ";
    std::fprintf(stderr, "%s%s\n", speaker, message.c_str());
    std::fflush(nullptr);
    // Client threads may still run: end without running static destructors.
    std::_Exit(2);
}

void http_server::run_server() {
    // A port that is not a number fails the start-up check.
    set_server_port(local_http_port());
    set_server_host_name(get_host_name());
    check_server_config();
    // The port before the log: a second start in this folder fails here,
    // before it could empty the running server's log.
    open_listener();
    try {
        open_log(log_file_name, false);
    } catch (const estream& error) {
        std::fprintf(stderr, "Quillstream: cannot open %s: %s\n", log_file_name, error.what());
        std::_Exit(2);
    }
    write_log(log_warning, "Démarré sur le port port=%d, répertoire=%s", server_port(), content_root.c_str());
    check_settings_file();
    for (const std::string& refused : read_extra_server_names()) {
        const std::string message = std::string("Security/") + server_name_key + " \"" + refused +
                                    "\" is not a host name: left out";
        std::fprintf(stderr, "Quillstream: %s\n", message.c_str());
        write_log(log_error, "%s", message.c_str());
    }
    ensure_vlc_http_password();
    open_vlc_starts();
    load_plugins(builtin_pages());
    if (read_setting(settings_file, "Settings", "StartVLCOnStart", "0") == "1") start_vlc("");
    serve_clients();
    unload_plugins();
    // The slideshow timer and the background-media stop threads of the
    // program's own core end here, while the log is still open.
    end_module_threads();
    close_log();
    remove_playlist_files();
    if (read_setting(settings_file, "Settings", "CloseVLCOnQuit", "1") == "1") run_vlc_command_http("close");
    // A VLC start still on its way must not outlive the program's code.
    wait_vlc_start_threads();
}

void http_server::check_server_config() {
    content_root = get_full_path(content_root);
    if (content_root.size() >= 4 && content_root.back() == '/') content_root.pop_back();
    if (content_root.empty() || classify_path(content_root) != path_folder)
        fatal_exit("Document root directory not found");
    if (server_port() < 1) fatal_exit("Invalid port number");
    if (client_limit < 1) fatal_exit("Invalid maximum number of clients");
}

void http_server::open_listener() {
    if (listener_) return;
    listener_ = std::make_unique<tcp_listener>();
    try {
        listener_->bind_all(server_port());
        // Binding and listening happen here.
        listener_->poll(0);
    } catch (const estream& error) {
        if (listener_->port_in_use())
            fatal_exit("Quillstream already runs on port " + std::to_string(server_port()) +
                       " (or another program holds it)");
        fatal_exit(std::string("Server socket error: ") + error.what());
    }
}

void http_server::check_settings_file() {
    switch (inspect_settings_file(settings_file)) {
    case settings_file_state::not_a_file:
        fatal_exit(std::string("Settings file ") + settings_file + " is not a file");
    case settings_file_state::unreadable:
        // Served with the defaults, no box would even be let in: the user
        // hears why at once, and the file stays as it is.
        fatal_exit(std::string("Settings file ") + settings_file + " cannot be read");
    case settings_file_state::malformed:
        write_log(log_error, "Le fichier de configuration %s n'est pas lisible comme XML : les réglages par "
                             "défaut s'appliquent", settings_file);
        std::fprintf(stderr, "Quillstream: settings file %s is not well-formed XML: the defaults apply "
                             "(see the log)\n", settings_file);
        break;
    default:
        break;
    }
    // What a crash left of a write (the bookmarks plug-in's file too, written
    // the same way); the settings' ones hold VLC's password.
    for (const char* file : {settings_file, favorites_file, "bookmarks.xml"})
        for (const std::string& leftover : remove_leftover_temp_files(file))
            write_log(log_warning, "Fichier temporaire %s laissé par un arrêt brutal : supprimé", leftover.c_str());
}

void http_server::serve_clients() {
    open_listener();
    tcp_listener& listener = *listener_;
    connection_threads.reserve(2 * client_limit);
    try {
        set_server_start_time(now_utc());
        announce_address();
        while (keep_running()) {
            int fd = listener.accept_connection(accept_wait_ms);
            if (fd < 0) continue;
            // A client that may not use the server is dropped before anything
            // of it is read or counted against the client limit.
            ipaddress peer;
            if (!read_peer_address(fd, peer)) {
                ::close(fd);
                log_connection_without_request("");
                continue;
            }
            if (!is_allowed_client(peer)) {
                ::close(fd);
                log_refused_client(peer.text());
                continue;
            }
            if (live_client_count >= 2 * client_limit) {
                ::close(fd);
                write_log(log_warning, "critical number of clients reached (%d * 2), aborting connection",
                          client_limit);
                continue;
            }
            // Each request of the connection goes to the page engine.
            (new connection_thread(new socket_stream(fd), peer, answer_request))->start();
        }
    } catch (const estream& error) {
        fatal_exit(std::string("Server socket error: ") + error.what());
    }
    listener.close();
    listener_.reset();
    // A page waiting for a VLC that does not come up gives up now, so that
    // its connection can end.
    close_vlc_starts();
    // Nothing may still run in plug-in code or write to the log once they go.
    stop_connections(stop_wait_ms);
}

}  // namespace qs
