#pragma once
// Loads the test library that calls /tools through its own copy of the core,
// as a plug-in does.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace qs::test {

class tools_caller {
public:
    tools_caller() {
        handle_ = dlopen(QS_BUILTIN_TEST_PLUGINS "/builtin_tools_caller.so", RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw std::runtime_error(dlerror());
        command_ = reinterpret_cast<int (*)(const char*)>(dlsym(handle_, "module_tools_command"));
        secret_ = reinterpret_cast<void (*)(char*, unsigned long)>(dlsym(handle_, "module_tools_secret"));
        if (!command_ || !secret_) throw std::runtime_error("the tools caller lacks its exports");
    }
    ~tools_caller() { dlclose(handle_); }
    tools_caller(const tools_caller&) = delete;
    tools_caller& operator=(const tools_caller&) = delete;

    // send_tools_command of the library's core: 1 when the program answered.
    int command(const std::string& text) const { return command_(text.c_str()); }
    // The /tools secret as the library's core knows it.
    std::string secret() const {
        char text[128];
        secret_(text, sizeof text);
        return text;
    }

private:
    void* handle_ = nullptr;
    int (*command_)(const char*) = nullptr;
    void (*secret_)(char*, unsigned long) = nullptr;
};

}  // namespace qs::test
