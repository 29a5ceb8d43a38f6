#include "util/handlers.h"

namespace qs {

handler_node* path_handlers = nullptr;
handler_node* method_handlers = nullptr;
handler_node* extension_handlers = nullptr;

void register_path_handler(const std::string& path, request_handler handler) {
    path_handlers = new handler_node{path_handlers, handler, path};
}

static handler_node* find_node(handler_node* head, const std::string& name) {
    for (handler_node* node = head; node != nullptr; node = node->next)
        if (node->name == name) return node;
    return nullptr;
}

handler_node* lookup_method_handler(const std::string& method) {
    return find_node(method_handlers, method);
}

handler_node* lookup_extension_handler(const std::string& extension) {
    return find_node(extension_handlers, extension);
}

void free_handler_list(handler_node*& head) {
    handler_node* node = head;
    head = nullptr;
    while (node != nullptr) {
        handler_node* next = node->next;
        delete node;
        node = next;
    }
}

}  // namespace qs
