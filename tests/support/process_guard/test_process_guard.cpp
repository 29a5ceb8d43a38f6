// Linked into every test binary (qs_add_test): before main, while the test
// has one thread, it sets up what ends the test's children with it
// (support/test_children.h).
#include "support/test_children.h"

namespace {

[[maybe_unused]] const bool guarded = (qs::test::guard_test_process(), true);

}  // namespace
