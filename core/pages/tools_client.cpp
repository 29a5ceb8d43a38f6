#include "pages/tools_client.h"

#include <cstring>
#include <string>

#include "net/http_client.h"
#include "net/local_ports.h"
#include "net/tools_secret.h"

namespace qs {

int send_tools_command(const char* command, char* reply, size_t reply_size) {
    if (reply) std::memset(reply, 0, reply_size);
    http_get_thread request("http://127.0.0.1:" + std::to_string(local_http_port()) + "/tools/" +
                                (command ? command : ""),
                            5);
    // In a header: the request line goes to the log.
    request.headers.push_back(std::string(tools_secret_header) + ": " + tools_secret());
    request.start();
    request.wait();
    // Refused is not done: the caller then acts itself.
    return request.success && request.status != 403 ? 1 : 0;
}

}  // namespace qs
