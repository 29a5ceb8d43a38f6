/*
 * Defines the three handler lists and their lock. Registration adds a node at the front, a lookup
 * walks a list under the shared lock, and freeing detaches a list and deletes its nodes.
 */
#include "util/handlers.h"

#include <mutex>

namespace qs {

std::shared_mutex handlers_lock;
std::atomic<handler_node*> path_handlers{nullptr};
std::atomic<handler_node*> method_handlers{nullptr};
std::atomic<handler_node*> extension_handlers{nullptr};

void register_path_handler(const std::string& path, request_handler handler, page_kind kind) {
    // This read-then-store of the head is not one atomic step; it relies on the caller holding
    // handlers_lock exclusively. The new node's next is the old head.
    path_handlers = new handler_node{path_handlers, handler, path, kind};
}

static request_handler find_callback(const std::atomic<handler_node*>& head, const std::string& name) {
    // An empty list answers null without taking the lock.
    if (!head.load(std::memory_order_acquire)) return nullptr;
    std::shared_lock lock(handlers_lock);
    for (handler_node* node = head; node != nullptr; node = node->next)
        if (node->name == name) return node->callback;
    return nullptr;
}

request_handler lookup_method_handler(const std::string& method) { return find_callback(method_handlers, method); }

request_handler lookup_extension_handler(const std::string& extension) {
    return find_callback(extension_handlers, extension);
}

void free_handler_list(std::atomic<handler_node*>& head) {
    // The exchange detaches the whole list before any node is deleted.
    handler_node* node = head.exchange(nullptr);
    while (node != nullptr) {
        handler_node* next = node->next;
        delete node;
        node = next;
    }
}

}  // namespace qs
