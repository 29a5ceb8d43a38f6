// A plug-in-like library with its own copy of the core that calls the
// program's /tools commands as the DVD and audio CD plug-ins do, and gives
// the token of a settings page rendered through its copy.
#include <cstring>

#include "net/tools_secret.h"
#include "pages/config_page.h"
#include "pages/tools_client.h"
#include "plugin_api.h"

QS_PLUGIN_EXPORT int module_tools_command(const char* command) { return qs::send_tools_command(command, nullptr, 0); }

// The secret as this copy of the core knows it.
QS_PLUGIN_EXPORT void module_tools_secret(char* out, unsigned long size) {
    std::string secret = qs::tools_secret();
    std::strncpy(out, secret.c_str(), size);
    if (size > 0) out[size - 1] = '\0';
}

// The token a settings page rendered by this copy of the core carries.
QS_PLUGIN_EXPORT void module_config_token(char* out, unsigned long size) {
    std::string token = qs::issue_config_token();
    std::strncpy(out, token.c_str(), size);
    if (size > 0) out[size - 1] = '\0';
}
