#pragma once
// A shared library loaded as the plug-in host loads one (dlopen, RTLD_NOW |
// RTLD_LOCAL), its exports found by name with the type the test gives, and
// unloaded when the object goes.
#include <dlfcn.h>

#include <string>

namespace qs::test {

class loaded_library {
public:
    explicit loaded_library(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) error_ = dlerror();
    }
    ~loaded_library() { close(); }
    loaded_library(const loaded_library&) = delete;
    loaded_library& operator=(const loaded_library&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Why it did not load; "" when it did.
    const std::string& error() const { return error_; }

    // The export of that name as a function of type F; null when the library
    // has no such export (or did not load).
    template <class F>
    F* function(const char* name) const {
        return reinterpret_cast<F*>(address(name));
    }
    // Whether the library exports the name (a function or data).
    bool exports(const char* name) const { return address(name) != nullptr; }

    void close() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }

private:
    void* address(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

    void* handle_;
    std::string error_;
};

}  // namespace qs::test
