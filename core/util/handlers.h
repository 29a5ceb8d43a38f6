#pragma once
// Registries of named request handlers: by URL path, by request method and by
// file extension. Each is a singly linked list whose newest node comes first.
// Every module that links the core has its own three lists.
#include <atomic>
#include <shared_mutex>
#include <string>

namespace qs {

class http_request;
struct file_target;

// Ends the response by throwing ehttp; when it returns, the dispatcher answers 404.
using request_handler = void (*)(http_request&);

// What a page is to the guard of the pages that change something
// (pages/change_guard.h). Each page says it where it is declared: the
// program's table of its own pages, a plug-in's get_page_kind export
// (plugin_api.h, which passes these values as int). A page that declares
// nothing is plain.
enum class page_kind : int {
    plain = 0,                  // shows something and changes nothing
    changes = 1,                // changes something: acts on proof that the request comes from our page
    changes_on_own_token = 2,   // changes something on a one-use token of its very link only
    shows_outside_content = 3,  // shows another site's content: a request from it proves nothing
    forwards = 4,               // sends the browser on to an address it was given
    follows_held_link = 5,      // serves a link the server holds for it (a numbered link)
};
using method_handler = void (*)(http_request&);
using extension_handler = void (*)(http_request&, file_target&);

// One registry entry. The plug-in host derives from it (pages/plugin_host.h),
// so the path lookup hands out the host like any registered page.
struct handler_node {
    handler_node* next = nullptr;
    request_handler callback = nullptr;
    std::string name;
    page_kind kind = page_kind::plain;
};

// Guards the three lists: held shared to walk them, exclusively to change
// them. The plug-in host guards its table with this same lock
// (pages/plugin_host.h), so that a request finds its page among the
// registered pages and the plug-ins in one step while another thread reloads
// them. The heads are atomic as well, so that a lookup in an empty list (the
// method and extension lists always are) answers without the lock, which
// every request would otherwise take once more.
extern std::shared_mutex handlers_lock;

extern std::atomic<handler_node*> path_handlers;
extern std::atomic<handler_node*> method_handlers;
extern std::atomic<handler_node*> extension_handlers;

// Adds a node at the front of path_handlers (a later registration of the same
// path is found first). The caller holds handlers_lock exclusively.
void register_path_handler(const std::string& path, request_handler handler,
                           page_kind kind = page_kind::plain);
// The callback of the first node whose name equals the text exactly, or null.
// Each takes handlers_lock (shared) itself.
request_handler lookup_method_handler(const std::string& method);
request_handler lookup_extension_handler(const std::string& extension);
// Deletes every node of a list and sets its head to null. The caller holds
// handlers_lock exclusively.
void free_handler_list(std::atomic<handler_node*>& head);

}  // namespace qs
