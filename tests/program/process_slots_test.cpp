// Every process slot must be the program's own: a slot the executable does
// not export leaves each plug-in with a private copy of what must be one.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "pages/process_slot_list.h"
#include "support/run_tool.h"

namespace qs::test {
namespace {

// The symbols the staged executable exports (defined ones only).
std::set<std::string> exported_symbols() {
    std::istringstream lines(
        run_for_output({"nm", "-D", "--defined-only", std::string(QS_STAGE_DIR) + "/Quillstream"}));
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);) names.insert(line.substr(line.rfind(' ') + 1));
    return names;
}

TEST(ProcessSlots, StagedProgramExportsEverySlot) {
    const std::set<std::string> exported = exported_symbols();
    ASSERT_FALSE(exported.empty()) << "nm could not read the staged program";
    for (const char* slot : process_slot_names)
        EXPECT_TRUE(exported.count(slot)) << slot << " is missing from the program";
}

}  // namespace
}  // namespace qs::test
