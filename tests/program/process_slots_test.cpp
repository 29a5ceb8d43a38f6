// Every process slot must be the program's own: a module that looks for a
// slot the executable does not export ends the program.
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

// A slot the program lacks is a fault of the build: no module goes on with
// a copy of its own.
TEST(ProcessSlots, SlotTheProgramLacksEndsTheProcessNamingIt) {
    struct unexported_slot {
        int value = 0;
    };
    EXPECT_DEATH(program_slot<unexported_slot>("qs_process_unexported_slot"),
                 "the program does not export qs_process_unexported_slot");
}

}  // namespace
}  // namespace qs::test
