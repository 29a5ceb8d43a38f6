/*
 * Names the server's private temporary folder after its local HTTP port.
 */
#include "playback/server_folder.h"

#include "base/files.h"
#include "net/local_ports.h"

namespace qs {

std::string get_server_temp_dir() {
    return get_private_temp_folder("server-" + std::to_string(local_http_port()));
}

}  // namespace qs
