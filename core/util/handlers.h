#pragma once
// Registries of named request handlers: by URL path, by request method and by
// file extension. Each is a singly linked list whose newest node comes first.
// Every module that links the core has its own three lists.
#include <string>

namespace qs {

class http_request;
struct file_target;

// Ends the response by throwing ehttp; when it returns, the dispatcher answers 404.
using request_handler = void (*)(http_request&);
using method_handler = void (*)(http_request&);
using extension_handler = void (*)(http_request&, file_target&);

// One registry entry. The plug-in host object begins with the same three
// members so it can stand where a node is expected: keep their order.
struct handler_node {
    handler_node* next = nullptr;
    request_handler callback = nullptr;
    std::string name;
};

extern handler_node* path_handlers;
extern handler_node* method_handlers;
extern handler_node* extension_handlers;

// Adds a node at the front of path_handlers (a later registration of the same
// path is found first).
void register_path_handler(const std::string& path, request_handler handler);
// First node whose name equals the text exactly, or null.
handler_node* lookup_method_handler(const std::string& method);
handler_node* lookup_extension_handler(const std::string& extension);
// Deletes every node of a list and sets its head to null.
void free_handler_list(handler_node*& head);

}  // namespace qs
