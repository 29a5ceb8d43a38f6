#pragma once
// Loads the test library that calls /tools through its own copy of the core,
// as a plug-in does.
#include <stdexcept>
#include <string>

#include "support/loaded_library.h"

namespace qs::test {

class tools_caller {
public:
    tools_caller() {
        if (!library_.loaded()) throw std::runtime_error(library_.error());
        command_ = library_.function<int(const char*)>("module_tools_command");
        secret_ = library_.function<void(char*, unsigned long)>("module_tools_secret");
        config_token_ = library_.function<void(char*, unsigned long)>("module_config_token");
        if (!command_ || !secret_ || !config_token_) throw std::runtime_error("the tools caller lacks its exports");
    }

    // send_tools_command of the library's core: 1 when the program answered.
    int command(const std::string& text) const { return command_(text.c_str()); }
    // The /tools secret as the library's core knows it.
    std::string secret() const {
        char text[128];
        secret_(text, sizeof text);
        return text;
    }
    // The token of a settings page rendered through the library's core.
    std::string config_token() const {
        char text[128];
        config_token_(text, sizeof text);
        return text;
    }

private:
    loaded_library library_{QS_BUILTIN_TEST_PLUGINS "/builtin_tools_caller.so"};
    int (*command_)(const char*) = nullptr;
    void (*secret_)(char*, unsigned long) = nullptr;
    void (*config_token_)(char*, unsigned long) = nullptr;
};

}  // namespace qs::test
