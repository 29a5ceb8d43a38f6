#include "browse_state.h"

#include "base/decimal.h"

namespace qs::folderview {

std::mutex position_lock;
browse_position position;

// /list?<key>=<value>: only the first pair counts, '&' included in its value,
// and nothing is decoded here (the list page's tags get the value decoded
// once, by the template engine).
std::string list_request_target(const std::string& uri, const std::string& referer) {
    size_t question = uri.find('?');
    std::string query = question == std::string::npos ? std::string() : uri.substr(question + 1);
    size_t equals = query.find('=');
    std::string key = query.substr(0, equals);
    std::string value = equals == std::string::npos ? std::string() : query.substr(equals + 1);

    std::lock_guard lock(position_lock);
    if (key.empty() || key == "path") {
        if (!value.empty() || !position.current_path.empty()) return "/skin/list.tpl?path=" + value;
        return "/skin/home.tpl";
    }
    if ((key == "prev" || key == "next") && value.empty()) {
        key = "action";
        value = query;
    }
    if (key == "action") {
        if (value == "up" && is_top_folder(position.current_path)) {
            position.current_path.clear();
            return "/skin/home.tpl";
        }
        return "/skin/list.tpl?path=" + value;
    }
    if (key == "numkey") {
        int n = decimal_int(value);
        if (position.num_keys.empty() && (referer.find("list.tpl") != std::string::npos ||
                                          referer.find("/list") != std::string::npos))
            return "/skin/list.tpl?path=goto&page=" + std::to_string(n - 1);
        if (n < 0 || size_t(n) >= position.num_keys.size()) return {};
        std::string link = position.num_keys[n];
        if (link.empty()) return {};
        position.num_keys.clear();
        return link;
    }
    return {};
}

}  // namespace qs::folderview
