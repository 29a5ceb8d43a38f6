#include "platform/host_name.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace qs {

namespace {

constexpr size_t host_name_length = 15;

std::string read_host_name() {
    char buffer[HOST_NAME_MAX + 2] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        std::fprintf(stderr, "Fatal error 1001: gethostname() failed\n");
        std::_Exit(1);
    }
    std::string name(buffer);  // the zero at the end is ours, even if the name was cut
    if (name.size() > host_name_length) name.resize(host_name_length);
    return name;
}

}  // namespace

std::string get_host_name() {
    static const std::string name = read_host_name();
    return name;
}

}  // namespace qs
