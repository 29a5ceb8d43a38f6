// The check of the core's layers (scripts/check_layers.sh) on a small tree of
// two layers, built with the compiler of this build: a check that read
// nothing would pass every tree, so each kind of fault must show.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/temp_folder.h"

namespace qs::test {
namespace {

const char* const readme =
    "# A tree\n\n"
    "## The core's layers\n\n"
    "| layer | what it holds |\n"
    "|---|---|\n"
    "| `core/low/` | below |\n"
    "| `core/high/` | above |\n";

// A tree whose high layer includes and calls its low layer, as it may.
std::map<std::string, std::string> sound_tree() {
    return {
        {"README.md", readme},
        {"core/low/value.h", "#pragma once\nint low_value();\n"},
        {"core/low/value.cpp", "#include \"low/value.h\"\nint low_value() { return 1; }\n"},
        {"core/high/page.h", "#pragma once\nint high_page();\n"},
        {"core/high/page.cpp",
         "#include \"high/page.h\"\n#include \"low/value.h\"\nint high_page() { return low_value(); }\n"},
    };
}

struct check_result {
    int exit_code = -1;
    std::string output;
};

// Runs the check on a tree, and on its build folder unless that is "".
check_result run_check(const std::string& root, const std::string& build) {
    std::vector<std::string> command = {"bash", "-c", "bash \"$@\"; echo \"exit=$?\"", "check",
                                        QS_SOURCE_DIR "/scripts/check_layers.sh", "--root", root};
    if (!build.empty()) command.push_back(build);
    check_result result;
    result.output = run_for_output(command);
    const size_t mark = result.output.rfind("exit=");
    if (mark != std::string::npos) result.exit_code = std::stoi(result.output.substr(mark + 5));
    return result;
}

// Writes the tree, compiles its sources into build/core/ the way the build
// lists them (core_objects.txt), and runs the check, with the objects when
// `with_calls`.
check_result check(const std::map<std::string, std::string>& files, bool with_calls) {
    temp_folder tree;
    std::string objects;
    for (const auto& [path, text] : files) tree.write(path, text);
    for (const auto& [path, text] : files) {
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".cpp") != 0) continue;
        // core/<layer>/<name>.cpp -> build/core/objects/<layer>/<name>.cpp.o
        const std::string object = tree.path("build/core/objects/" + path.substr(5) + ".o");
        std::filesystem::create_directories(std::filesystem::path(object).parent_path());
        EXPECT_TRUE(run_quietly({QS_CXX, "-c", "-I", tree.path("core"), tree.path(path), "-o", object})) << path;
        objects += object + "\n";
    }
    tree.write("build/core/core_objects.txt", objects);
    return run_check(tree.path(), with_calls ? tree.path("build") : "");
}

TEST(CheckLayers, SoundTreePasses) {
    for (bool with_calls : {false, true}) {
        check_result result = check(sound_tree(), with_calls);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        EXPECT_NE(result.output.find("layers, bottom up: low high"), std::string::npos) << result.output;
    }
}

TEST(CheckLayers, EachFaultIsNamedAndFails) {
    struct fault_case {
        const char* fault;
        std::map<std::string, std::string> changes;
        bool with_calls;
        const char* expected;
    };
    const std::vector<fault_case> cases = {
        {"a lower layer includes a higher one",
         {{"core/low/value.cpp", "#include \"low/value.h\"\n#include \"high/page.h\"\nint low_value() { return 1; }\n"}},
         false,
         "core/low/value.cpp includes high/page.h (high is above low)"},
        // Declared low, defined high: the includes look sound.
        {"a lower layer calls what only a higher one defines",
         {{"core/low/value.h", "#pragma once\nint low_value();\nint high_page();\n"},
          {"core/low/value.cpp", "#include \"low/value.h\"\nint low_value() { return high_page(); }\n"}},
         true,
         "core/low/value.cpp uses high_page() of core/high/page.cpp (high is above low)"},
        {"two units of a folder include each other",
         {{"core/low/other.h", "#pragma once\n#include \"low/value.h\"\n"},
          {"core/low/value.cpp", "#include \"low/value.h\"\n#include \"low/other.h\"\nint low_value() { return 1; }\n"}},
         false,
         "core/low/: its units include one another in a loop: other -> value -> other"},
        {"two units of a folder call each other through a shared declaration",
         {{"core/low/value.h", "#pragma once\nint low_value();\nint low_other(int);\n"},
          {"core/low/value.cpp",
           "#include \"low/value.h\"\nint low_value() { return low_other(0); }\n"},
          {"core/low/other.cpp",
           "#include \"low/value.h\"\nint low_other(int n) { return n ? low_value() : 0; }\n"}},
         true,
         "core/low/: its units call one another in a loop: other -> value -> other"},
        {"a folder of the core is missing from the table",
         {{"core/stray/thing.h", "#pragma once\n"}},
         false,
         "core/stray/ is not in the README's table of layers"},
    };
    for (const fault_case& c : cases) {
        std::map<std::string, std::string> files = sound_tree();
        for (const auto& [path, text] : c.changes) files[path] = text;
        check_result result = check(files, c.with_calls);
        EXPECT_EQ(result.exit_code, 1) << c.fault << "\n" << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << c.fault << "\n" << result.output;
    }
}

TEST(CheckLayers, TreeItCannotReadIsNeverPassed) {
    std::map<std::string, std::string> no_table = sound_tree();
    no_table["README.md"] = "# A tree without its table of layers\n";
    EXPECT_EQ(check(no_table, false).exit_code, 2);

    // Objects listed by the build but not built.
    temp_folder tree;
    for (const auto& [path, text] : sound_tree()) tree.write(path, text);
    tree.write("build/core/core_objects.txt", tree.path("build/core/objects/low/value.cpp.o") + "\n");
    EXPECT_EQ(run_check(tree.path(), tree.path("build")).exit_code, 2);
}

}  // namespace
}  // namespace qs::test
