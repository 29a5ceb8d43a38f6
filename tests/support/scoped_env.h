#pragma once
// Sets an environment variable for the life of the object and puts back what
// was there (or removes it).
#include <cstdlib>
#include <string>

namespace qs::test {

class scoped_env {
public:
    scoped_env(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~scoped_env() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_;
};

}  // namespace qs::test
