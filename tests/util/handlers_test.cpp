/*
 * Checks the global handler lists that the whole test binary shares, each test emptying what it
 * filled so the next one starts from nothing.
 */
#include <gtest/gtest.h>

#include "util/handlers.h"

namespace qs {
namespace {

void first_page(http_request&) {}
void second_page(http_request&) {}

TEST(HandlerRegistry, NewestRegistrationComesFirstAndFreeEmptiesTheList) {
    register_path_handler("/about", first_page);
    register_path_handler("/", first_page);
    register_path_handler("/about", second_page);
    // Registration pushes onto the front: the second /about is the head, and the first one stays
    // behind it, so three nodes remain.
    handler_node* head = path_handlers;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->name, "/about");
    EXPECT_EQ(head->callback, second_page);
    int count = 0;
    for (handler_node* n = head; n != nullptr; n = n->next) ++count;
    EXPECT_EQ(count, 3);

    free_handler_list(path_handlers);
    EXPECT_EQ(path_handlers.load(), nullptr);
    // A second call on the emptied list leaves it empty.
    free_handler_list(path_handlers);  // an empty list stays empty
    EXPECT_EQ(path_handlers.load(), nullptr);
}

TEST(HandlerRegistry, MethodAndExtensionLookupsAreExactAndEmptyByDefault) {
    EXPECT_EQ(lookup_method_handler("GET"), nullptr);
    EXPECT_EQ(lookup_extension_handler(".mp3"), nullptr);
    // Built by hand in the field order next, callback, name.
    method_handlers = new handler_node{nullptr, first_page, "GET"};
    EXPECT_EQ(lookup_method_handler("GET"), first_page);
    // Matching is exact, so case counts.
    EXPECT_EQ(lookup_method_handler("get"), nullptr);
    free_handler_list(method_handlers);
    EXPECT_EQ(lookup_method_handler("GET"), nullptr);
}

}  // namespace
}  // namespace qs
