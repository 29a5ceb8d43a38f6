#include "server/static_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "base/textmap.h"
#include "server/http_request.h"
#include "server/server_state.h"
#include "util/text.h"

namespace qs {

namespace {

// Extensions, each followed by the next type in the list.
const char* const mime_table[] = {
    ".html", ".htm", "text/html",
    ".css", "text/css",
    ".gif", "image/gif",
    ".jpeg", ".jpg", ".jpe", "image/jpeg",
    ".png", "image/png",
    ".js", "application/x-javascript",
    ".mpga", ".mp2", ".mp3", "audio/mpeg",
    ".mid", ".midi", ".kar", "audio/midi",
    ".mpeg", ".mpg", ".mpe", "video/mpeg",
    ".avi", "video/x-msvideo",
    ".zip", "application/zip",
    ".hqx", "application/mac-binhex40",
    ".xml", ".xsl", "text/xml",
    ".swf", "application/x-shockwave-flash",
    ".bin", ".dms", ".lha", ".lzh", ".exe", ".class", ".so", ".dll", "application/octet-stream",
    ".pdf", "application/pdf",
    ".asc", ".txt", "text/plain",
    ".doc", "application/msword",
    ".rtf", "text/rtf",
    ".ai", ".eps", ".ps", "application/postscript",
    ".ez", "application/andrew-inset",
    ".cpt", "application/mac-compactpro",
    ".oda", "application/oda",
    ".smi", ".smil", "application/smil",
    ".mif", "application/vnd.mif",
    ".xls", "application/vnd.ms-excel",
    ".ppt", "application/vnd.ms-powerpoint",
    ".wbxml", "application/vnd.wap.wbxml",
    ".wmlc", "application/vnd.wap.wmlc",
    ".wmlsc", "application/vnd.wap.wmlscriptc",
    ".bcpio", "application/x-bcpio",
    ".vcd", "application/x-cdlink",
    ".pgn", "application/x-chess-pgn",
    ".cpio", "application/x-cpio",
    ".csh", "application/x-csh",
    ".dcr", ".dir", ".dxr", "application/x-director",
    ".dvi", "application/x-dvi",
    ".spl", "application/x-futuresplash",
    ".gtar", "application/x-gtar",
    ".hdf", "application/x-hdf",
    ".skp", ".skd", ".skt", ".skm", "application/x-koan",
    ".latex", "application/x-latex",
    ".nc", ".cdf", "application/x-netcdf",
    ".sh", "application/x-sh",
    ".shar", "application/x-shar",
    ".sit", "application/x-stuffit",
    ".sv4cpio", "application/x-sv4cpio",
    ".sv4crc", "application/x-sv4crc",
    ".tar", "application/x-tar",
    ".tcl", "application/x-tcl",
    ".tex", "application/x-tex",
    ".texinfo", ".texi", "application/x-texinfo",
    ".t", ".tr", ".roff", "application/x-troff",
    ".man", "application/x-troff-man",
    ".me", "application/x-troff-me",
    ".ms", "application/x-troff-ms",
    ".ustar", "application/x-ustar",
    ".src", "application/x-wais-source",
    ".xhtml", ".xht", "application/xhtml+xml",
    ".au", ".snd", "audio/basic",
    ".aif", ".aiff", ".aifc", "audio/x-aiff",
    ".m3u", "audio/x-mpegurl",
    ".ram", ".rm", "audio/x-pn-realaudio",
    ".rpm", "audio/x-pn-realaudio-plugin",
    ".ra", "audio/x-realaudio",
    ".wav", "audio/x-wav",
    ".pdb", "chemical/x-pdb",
    ".xyz", "chemical/x-xyz",
    ".bmp", "image/bmp",
    ".ief", "image/ief",
    ".tiff", ".tif", "image/tiff",
    ".djvu", ".djv", "image/vnd.djvu",
    ".wbmp", "image/vnd.wap.wbmp",
    ".ras", "image/x-cmu-raster",
    ".pnm", "image/x-portable-anymap",
    ".pbm", "image/x-portable-bitmap",
    ".pgm", "image/x-portable-graymap",
    ".ppm", "image/x-portable-pixmap",
    ".rgb", "image/x-rgb",
    ".xbm", "image/x-xbitmap",
    ".xpm", "image/x-xpixmap",
    ".xwd", "image/x-xwindowdump",
    ".igs", ".iges", "model/iges",
    ".msh", ".mesh", ".silo", "model/mesh",
    ".wrl", ".vrml", "model/vrml",
    ".rtx", "text/richtext",
    ".sgml", ".sgm", "text/sgml",
    ".tsv", "text/tab-separated-values",
    ".wml", "text/vnd.wap.wml",
    ".wmls", "text/vnd.wap.wmlscript",
    ".etx", "text/x-setext",
    ".qt", ".mov", "video/quicktime",
    ".mxu", "video/vnd.mpegurl",
    ".movie", "video/x-sgi-movie",
    ".ice", "x-conference/x-cooltalk",
};

constexpr bool send_last_modified = true;

// The program's own files live in the program folder, which is the document
// root; they hold VLC's password, the user's lists, the logs and the CD cache.
// Their lock files and write temporaries begin with the same names.
const char* const private_file_names[] = {
    "Quillstream.xml", "Favorites.xml", "bookmarks.xml", "Quillstream.log", "cddb.log", "cd.db",
};

// What the box's browser fetches from the program folder, which is the
// document root: the skins' pages, styles, scripts and pictures, and the
// templates and pictures in the plug-ins' folders. Everything else there is
// the PC's own: the program and its libraries, the settings, the user's
// lists, the logs, VLC's pages.
const char* const box_file_extensions[] = {
    ".tpl", ".inc", ".html", ".htm", ".css", ".js", ".gif", ".jpg", ".jpeg", ".jpe", ".png", ".bmp",
};

// The path's segments under the document root, down to the file.
bool is_box_file(const std::vector<std::string>& segments) {
    if (segments.size() < 2) return false;
    const std::string& top = segments.front();
    // A file right in "plugins/" belongs to no plug-in.
    if (top != "skins" && !(top == "plugins" && segments.size() >= 3)) return false;
    const std::string& name = segments.back();
    std::string extension = get_file_extension_lower(name);
    return std::any_of(std::begin(box_file_extensions), std::end(box_file_extensions),
                       [&extension](const char* allowed) { return extension == allowed; }) &&
           !is_private_file_name(name);
}

std::string real_path(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The resolved document root, kept while content_root stays: one per module
// under a lock, not one per thread (see plugin_api.h on thread-locals), and
// never destroyed, since a connection thread may serve a file while the
// program ends.
std::string real_content_root() {
    struct resolved_root {
        std::mutex lock;
        std::string root;
        std::string resolved;
    };
    static resolved_root& cache = *new resolved_root;
    std::lock_guard hold(cache.lock);
    if (cache.root != content_root || cache.resolved.empty()) {
        cache.root = content_root;
        cache.resolved = real_path(content_root);
    }
    return cache.resolved;
}

// Whether the path, links followed, is the root or lies under it; the
// segments of its resolved form below the root go to `segments`.
bool is_inside_root(const std::string& path, std::vector<std::string>* segments = nullptr) {
    const std::string root = real_content_root();
    std::string resolved = real_path(path);
    if (root.empty() || resolved.empty()) return false;
    if (resolved == root) return true;
    std::string prefix = root == "/" ? root : root + "/";
    if (resolved.compare(0, prefix.size(), prefix) != 0) return false;
    if (segments) split_url_path(std::string_view(resolved).substr(prefix.size()), *segments);
    return true;
}

// Opens a path none of whose components is a link, the document root's own
// path included; -1 otherwise (or where the kernel lacks openat2). Never
// waits on a FIFO or takes a terminal.
int open_without_links(const std::string& path) {
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return int(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
}

}  // namespace

const char* mime_type_for(const std::string& path) {
    static const auto* types = [] {
        auto* map = new std::unordered_map<std::string_view, const char*>;
        std::vector<std::string_view> pending;
        for (const char* entry : mime_table) {
            if (entry[0] == '.') {
                pending.push_back(entry);
            } else {
                for (auto extension : pending) map->emplace(extension, entry);
                pending.clear();
            }
        }
        return map;
    }();
    std::string extension = get_file_extension(path);
    if (extension.empty()) return "text/plain";
    auto it = types->find(extension);
    return it == types->end() ? "application/octet-stream" : it->second;
}

bool is_private_file_name(const std::string& name) {
    for (const char* own : private_file_names) {
        std::string_view prefix(own);
        if (name.size() >= prefix.size() && equal_ignoring_case(std::string_view(name).substr(0, prefix.size()), prefix))
            return true;
    }
    return false;
}

file_target::~file_target() {
    if (open_fd >= 0) ::close(open_fd);
}

bool file_target::open_plain_file() {
    http_request& r = *request;
    if (!is_box_file(r.path_components)) return false;
    std::string path = content_root;
    for (const std::string& component : r.path_components) path += "/" + component;
    int fd = open_without_links(path);
    if (fd < 0) return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    open_fd = fd;
    open_size = status.st_size;
    open_mtime = status.st_mtime;
    type = path_file;
    fs_path = std::move(path);
    url_path.clear();
    for (const std::string& component : r.path_components) url_path += "/" + component;
    file_name = r.path_components.back();
    extension = get_file_extension(file_name);
    is_link = false;
    is_exe = is_exe_file(fs_path);
    return true;
}

void file_target::resolve_file_target() {
    http_request& r = *request;
    for (const std::string& component : r.path_components) {
        // A decoded NUL would cut the name short at the system call; "." and
        // ".." and '/' never come out of the parser but must not reach here.
        if (component.empty() || component.find('\0') != std::string::npos ||
            component.find('/') != std::string::npos || component == "." || component == "..") {
            r.send_not_found();
        }
    }
    // A box file along real folders opens in one look; links, folders and
    // every refusal take the walk, one lstat a component.
    if (!r.path_components.empty() && open_plain_file()) return;
    fs_path = content_root + "/";
    url_path.assign(1, '/');
    type = path_folder;
    bool via_link = false;
    std::vector<std::string> walked;
    for (const std::string& component : r.path_components) {
        fs_path += component;
        url_path += component;
        walked.push_back(component);
        // What the entry is, by one lstat; a link is followed only when it
        // resolves under the document root. Entries that are not links lie
        // in a folder already known to be inside.
        struct stat status;
        if (::lstat(fs_path.c_str(), &status) != 0) r.send_not_found();
        if (S_ISLNK(status.st_mode)) {
            if (::stat(fs_path.c_str(), &status) != 0) r.send_not_found();
            if (!is_inside_root(fs_path)) r.send_forbidden();
            via_link = true;
        }
        type = S_ISDIR(status.st_mode) ? path_folder : S_ISREG(status.st_mode) ? path_file : path_other;
        if (type == path_other) r.send_forbidden();
        if (type == path_file) {
            file_name = component;
            break;
        }
        fs_path += '/';
        url_path += '/';
    }
    if (type == path_folder && (r.url.path.empty() || r.url.path.back() != '/')) {
        url_parts target = r.url;
        target.path += '/';
        r.send_redirect(build_url(target));
    }
    is_link = false;
    is_exe = is_exe_file(fs_path);
    // No extension handler is ever registered here: the extension is only noted.
    if (type == path_file) extension = get_file_extension(file_name);
    // Only the box's files are served, by the name asked for and by the file
    // a link leads to.
    std::vector<std::string> resolved;
    if (type == path_file && (!is_box_file(walked) || (via_link && !(is_inside_root(fs_path, &resolved) &&
                                                                        is_box_file(resolved))))) {
        r.send_not_found();
    }
}

namespace {

// A client resuming a download names the date its part had (If-Range): the
// rest is sent only while the file still has that date, else the client
// would splice two files. An entity tag never matches: none is sent.
bool may_send_part(const http_request& request, datetime modified) {
    auto if_range = request.headers.find("if-range");
    return if_range == request.headers.end() || (modified != -1 && decode_http_date(if_range->second) == modified);
}

}  // namespace

void file_target::send_directory_index() { request->send_index_forbidden(); }

void file_target::write_file() {
    http_request& r = *request;
    if (file_name.compare(0, 3, ".ht") == 0) r.send_forbidden();
    // Size and date come from the open file itself: one look, no race with a
    // rename between the checks and the copy.
    if (open_fd < 0) open_fd = ::open(fs_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (open_fd < 0) r.send_forbidden();
    if (open_size < 0) {
        struct stat status;
        if (::fstat(open_fd, &status) != 0) r.send_not_found();
        open_size = status.st_size;
        open_mtime = status.st_mtime;
    }
    int64_t size = open_size;
    if (size < 0 || size >= 2147483647) r.send_not_found();

    // Whole seconds, as HTTP dates carry them (see get_file_time).
    datetime modified = from_unix_time(open_mtime);
    int64_t start = 0;
    int64_t length = size;
    bool use_range = false;
    if (r.has_range && may_send_part(r, modified)) {
        int64_t end = r.range_end == -1 ? size - 1 : r.range_end;
        // A single byte (start == end) is not worth a partial answer.
        if (r.range_start >= 0 && r.range_start < end && end < size) {
            use_range = true;
            start = r.range_start;
            length = end - start + 1;
        }
    }
    if (modified != -1 && r.if_modified_since != -1 && modified <= r.if_modified_since) {
        r.send_not_modified();
    }

    if (use_range) {
        r.write_response_head(206, "Partial Content");
    } else {
        r.write_response_head(200, "OK");
    }
    r.write_content_type(mime_type_for(fs_path));
    r.write_content_length(int(length));
    if (use_range) {
        r.write_header_text("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                 std::to_string(start + length - 1) + "/" +
                                                 std::to_string(size));
    }
    if (send_last_modified) r.write_header_text("Last-Modified", format_http_date(modified));
    r.close_header_block();

    int64_t sent = r.output->write_file(open_fd, start, length);
    // The announced length was not reached: only closing tells the client.
    if (sent < length) r.keep_alive = false;
}

void serve_file_request(http_request& request) {
    file_target target(request);
    if (!request.method_text.empty() && request.method_text != "GET" && request.method_text != "HEAD") {
        request.send_method_not_allowed("GET, HEAD");
    }
    target.resolve_file_target();
    if (target.type == path_folder) target.send_directory_index();
    if (target.type != path_file) request.send_not_found();
    target.write_file();
}

void handle_file_request(http_request& request) {
    serve_file_request(request);
    request.finish_response();
}

}  // namespace qs
