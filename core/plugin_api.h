#pragma once
// The export contract of a plug-in library: the functions it exports are
// plain C functions under their exact lower-case names. Everything else in a
// plug-in (its copy of the core included) stays hidden.
//
// A plug-in is plugins/<folder>/<name>.so. The host binds the exports below by
// name; a missing optional export has the effect given with it. Texts are
// zero-terminated UTF-8. A text a plug-in returns stays owned by the library
// and must stay valid while it is loaded, except the results of handle_content
// and handle_url: those are new heap buffers made with copy_to_new_buffer,
// which the host copies at once and hands back to the same library's
// free_memory.
//
//   int get_sdk_version()                       required; the library stays only when it answers 1
//   uint64_t get_interface_signature()          required: the signature of the core the library
//                                               was built with (pages/interface_signature.h);
//                                               the library stays only when it equals the
//                                               program's. qs_add_plugin adds it.
//   const char* get_handler_path()              "/" + one segment: the plug-in's key and path;
//                                               without it the key is the library path
//   void handle_request(qs::http_request*)      a request whose first segment is the key; ends
//                                               the response by throwing ehttp (returning: 404)
//   char* handle_url(const char* uri)           used when handle_request is missing: a page
//                                               template the host renders; null answers 404
//   char* handle_content(const char* tag,       a content tag whose type the plug-in lists; tag
//                        const char* page_uri)  is the whole element; null renders as nothing
//   const char* get_handled_extension(int i)    ".ext" handled, i = 0, 1, ... until null
//   const char* get_handled_filename(int i)     file or folder names handled, the same way
//   const char* get_handled_content(int i)      content-tag types rendered, the same way
//   void on_unload_plugin()                     just before the library is freed
//   void end_plugin_threads()                   after on_unload_plugin, before the library is
//                                               freed: returns once every thread the library's
//                                               copy of the core started has ended.
//                                               qs_add_plugin adds it (core/plugin_exports.cpp)
//   const char* get_file_icon(const char* name) folder browser icon of a handled file
//   void free_memory(char* buffer)              releases a handle_content / handle_url result
//                                               (called for every handle_content result, null
//                                               included, and every non-null handle_url result)
//   const char* get_menu_title()                tray menu title
//   void show_config()                          the plug-in's tray menu item
//   const char* get_description_text(int i)     title of the i-th entry offered on /extras
//   const char* get_plugin_url(int i)           its link (default: the key)
//   const char* get_icon_url(int i)             its picture (default: the skin's images/extras.gif)
//   const char* get_config_url(int i)           its settings link (default: none)
//   void do_not_list_in_extras()                never called; its presence keeps the plug-in
//                                               off /extras and the plug-in picker
//   int get_page_kind(const char* uri)          what the plug-in's page at that URI (raw, as a
//                                               request names it: its first segment the key) is
//                                               to the guard of the pages that change something:
//                                               a qs::page_kind (util/handlers.h) as int. Asked
//                                               before each request the plug-in gets, and for
//                                               the Referers and the addresses other pages are
//                                               given; so on any client thread, several at once:
//                                               it reads the text only (no state, no call into
//                                               the host). Missing: plain, the page changes
//                                               nothing. Any other value counts as "changes".
//
// Threads. get_sdk_version, get_interface_signature, get_handler_path and
// the get_handled_* lists run once per load, on the thread that loads the
// plug-ins: the program's main thread at start and from the tray menu, a
// client thread for /reload_plugins. get_menu_title and show_config run on
// the main thread (the tray). Every other export runs on client threads,
// several at once, and the /extras texts on the main thread too (the tray's
// plug-in picker), also while the plug-ins are being reloaded: each must be
// safe to call from any thread for as long as the library is loaded, and
// keeps its shared state under its own lock. on_unload_plugin, then
// end_plugin_threads, run once, on whichever thread lets go of the library
// last: after every other call into it has returned, and before dlclose.
// A plug-in's code, its copy of the core included, has no thread_local
// object with a destructor: the C library would keep the library mapped past
// its last dlclose while a thread that made one lives, and a reload would get
// that old copy back, its state and code as they were.
#include <cstdint>

#define QS_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace qs {

class http_request;

// Waits until every thread this module's copy of the core started has ended.
void end_module_threads();

// Function types of the exports, named after them.
namespace plugin_api {
using get_sdk_version_fn = int();
using get_interface_signature_fn = uint64_t();
using get_handler_path_fn = const char*();
using handle_request_fn = void(http_request*);
using handle_url_fn = char*(const char* uri);
using handle_content_fn = char*(const char* tag, const char* page_uri);
using get_handled_item_fn = const char*(int index);
using on_unload_plugin_fn = void();
using end_plugin_threads_fn = void();
using get_file_icon_fn = const char*(const char* file_name);
using free_memory_fn = void(char* buffer);
using get_menu_title_fn = const char*();
using show_config_fn = void();
using get_indexed_text_fn = const char*(int index);
using get_page_kind_fn = int(const char* uri);
}  // namespace plugin_api

}  // namespace qs
