#pragma once
// Files under the document root, sent with their MIME type: the files of
// the skins and the plug-ins' templates and pictures, nothing else of the
// program folder. The handler of "/": it ends the response in every case
// (ehttp), but for serve_file_request's file sent whole.
#include <cstdint>
#include <string>

namespace qs {

class http_request;

// One file request. The play pages' record (pages/play_page.h) derives from
// it and fills the same members for a play target.
struct file_target {
    int type = -1;         // path_kind of the target
    bool is_link = false;  // nothing reads it
    bool is_exe = false;   // the path ends in ".exe" (any case)
    std::string fs_path;   // under the document root; a folder ends in '/'
    std::string url_path;  // walked so far; begins (and for a folder ends) with '/'
    std::string file_name;
    std::string extension;  // of file_name, with its dot
    http_request* request = nullptr;
    int open_fd = -1;  // the file, once opened; closed with the record
    // Of the open file, once looked at: its size (-1 before) and the time it
    // was last written, in seconds since 1970.
    int64_t open_size = -1;
    int64_t open_mtime = 0;

    explicit file_target(http_request& r) : request(&r) {}
    ~file_target();
    file_target(const file_target&) = delete;
    file_target& operator=(const file_target&) = delete;
    // Fills the record from the request's path components or ends the response.
    void resolve_file_target();
    // The whole request path opened as a regular box file with no link on
    // the way, the record filled; false (nothing kept) for anything else.
    bool open_plain_file();
    // Writes the whole answer for the file (head and body) and returns; every
    // other outcome (403, 304, 404...) ends the response as usual.
    void write_file();
    [[noreturn]] void send_directory_index();
};

// The request handler of "/": GET and HEAD of files under the document root.
[[noreturn]] void handle_file_request(http_request& request);
// The same, except that a file sent whole returns normally with its response
// complete, without the ehttp that ends every other response: for the request
// cycle's own dispatch, where unwinding cost a third of the server's CPU time
// for a small file. Every other outcome ends the response by ehttp.
void serve_file_request(http_request& request);

// MIME type by extension (case-sensitive); "text/plain" without extension,
// "application/octet-stream" for an unknown one.
const char* mime_type_for(const std::string& path);

// Whether a file name (without folder) is one of the program's own data files
// that live in the program folder and are never served: the settings,
// favourites and bookmarks files, the logs and the CD cache.
bool is_private_file_name(const std::string& name);

}  // namespace qs
