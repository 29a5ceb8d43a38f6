/*
 * Decides whether a file may be rendered as a template, by resolving it and checking that it lies
 * under skins or plugins. It also performs internal redirects by rewriting and reparsing the URI.
 */
#include "pages/page_paths.h"

#include <filesystem>
#include <system_error>

#include "pages/dispatcher.h"
#include "server/http_request.h"

namespace qs {

namespace {

bool is_within(const std::filesystem::path& file, const char* folder) {
    std::error_code error;
    auto root = std::filesystem::canonical(folder, error);
    if (error) return false;
    auto relative = file.lexically_relative(root);
    // Empty means no relative path exists; a leading ".." leaves the folder, and "." is the folder
    // itself.
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

bool is_inside_template_folders(const std::string& path) {
    std::error_code error;
    auto file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error)) return false;
    return is_within(file, "skins") || is_within(file, "plugins");
}

void redirect_internally(http_request& request, const std::string& path) {
    request.uri = path;
    request.parse_request_uri();
    dispatch_request(request);
}

}  // namespace qs
