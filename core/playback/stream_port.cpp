#include "playback/stream_port.h"

#include "base/textmap.h"
#include "net/local_ports.h"

namespace qs {

namespace {

// A value of the option among the words: the word that holds it and where
// it begins there.
struct option_value {
    std::string* word;
    size_t start;
};

std::vector<option_value> values_of(std::vector<std::string>& words, const std::string& option) {
    std::vector<option_value> values;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string& word = words[i];
        if (word == option && i + 1 < words.size())
            values.push_back({&words[++i], 0});
        else if (word.size() > option.size() && word.compare(0, option.size(), option) == 0 &&
                 word[option.size()] == '=')
            values.push_back({&word, option.size() + 1});
    }
    return values;
}

// The last access named wins, as in VLC; none means a file.
bool http_access(std::vector<std::string>& words) {
    const std::vector<option_value> accesses = values_of(words, "--sout-standard-access");
    if (accesses.empty()) return false;
    const std::string access = to_lower_ascii(accesses.back().word->substr(accesses.back().start));
    return access == "http" || access == "https";
}

// [host][:port][/path]: the port is set, an IPv6 host in brackets kept whole.
void set_port(option_value destination, int port) {
    std::string& word = *destination.word;
    const size_t start = destination.start;
    if (start >= word.size() || word[start] == '/') return;  // a path alone
    const size_t slash = word.find('/', start);
    const size_t end = slash == std::string::npos ? word.size() : slash;
    size_t host_end = start;
    if (word[start] == '[') {
        const size_t bracket = word.find(']', start);
        host_end = bracket == std::string::npos || bracket > end ? end : bracket + 1;
    }
    const size_t colon = word.find(':', host_end);
    if (colon < end) host_end = colon;
    else if (word[start] != '[') host_end = end;
    word.replace(host_end, end - host_end, ":" + std::to_string(port));
}

}  // namespace

void move_stream_port(std::vector<std::string>& words) {
    const int port = vlc_stream_port();
    if (port == 0 || !http_access(words)) return;
    for (const option_value& destination : values_of(words, "--sout-standard-dst")) set_port(destination, port);
}

}  // namespace qs
