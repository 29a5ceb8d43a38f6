/*
 * Loads the two isolation test plug-ins as shared libraries and checks what modules keep apart and
 * what they share. Each module keeps its own copies of globals and inline statics, and exports
 * only its plug-in functions. Exceptions and heap strings pass between a plug-in and the program,
 * and plug-in log lines land in the log the program opened. Every test opens its own libraries.
 * The last test reads the staged plug-ins with nm instead of loading them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "isolation_state.h"
#include "support/loaded_library.h"
#include "support/run_tool.h"
#include "support/temp_folder.h"
#include "util/log.h"

namespace {

// One of the two test plug-ins, "a" or "b".
struct plugin_library : qs::test::loaded_library {
    // The file name is built from the test plug-in folder; the name "a" gives
    // "<dir>/isolation/isolation_a.so".
    explicit plugin_library(const std::string& name)
        : loaded_library(std::string(QS_TEST_PLUGIN_DIR) + "/isolation/isolation_" + name + ".so") {}
};

TEST(PluginIsolation, EachModuleKeepsItsOwnGlobalsAndInlineStatics) {
    plugin_library a("a"), b("b");
    ASSERT_TRUE(a.loaded()) << a.error();
    ASSERT_TRUE(b.loaded()) << b.error();
    // The program's own copies are set to values far from zero, so a plug-in sharing them would
    // answer 101 or 501 instead of 1.
    isolation_global = 100;
    isolation_inline_counter() = 500;

    auto a_global = a.function<int()>("bump_global");
    auto b_global = b.function<int()>("bump_global");
    auto a_inline = a.function<int()>("bump_inline_counter");
    auto b_inline = b.function<int()>("bump_inline_counter");
    ASSERT_TRUE(a_global && b_global && a_inline && b_inline);

    // Each module counts from zero on its own: a reaches 2 while b's first call still answers 1.
    EXPECT_EQ(a_global(), 1);
    EXPECT_EQ(a_global(), 2);
    EXPECT_EQ(b_global(), 1);
    EXPECT_EQ(a_inline(), 1);
    EXPECT_EQ(b_inline(), 1);
    EXPECT_EQ(b_inline(), 2);
    // The program's values are unchanged after all the plug-in calls.
    EXPECT_EQ(isolation_global, 100);
    EXPECT_EQ(isolation_inline_counter(), 500);
}

TEST(PluginIsolation, OnlyThePluginFunctionsAreExported) {
    plugin_library a("a");
    ASSERT_TRUE(a.loaded()) << a.error();
    EXPECT_TRUE(a.exports("bump_global"));
    EXPECT_FALSE(a.exports("isolation_global"));
    // A core function's mangled name: it stays out of the dynamic table, so the plug-in's copy of
    // the core is hidden.
    EXPECT_FALSE(a.exports("_ZN2qs14decimal_valueESt17basic_string_viewIcSt11char_traitsIcEE"));
}

TEST(PluginIsolation, EhttpThrownInPluginIsCaughtByTheProgram) {
    plugin_library a("a");
    auto thrower = a.function<void(int)>("throw_ehttp");
    ASSERT_TRUE(thrower);
    int caught = -1;
    try {
        thrower(404);
    } catch (const qs::ehttp& e) {
        caught = e.status;
    } catch (...) {
        // Any other type is recorded as -2, so a mismatched exception type fails the check instead
        // of escaping the test.
        caught = -2;
    }
    EXPECT_EQ(caught, 404);
}

TEST(PluginIsolation, StreamErrorThrownInPluginIsCaughtByTheProgram) {
    plugin_library b("b");
    auto thrower = b.function<void()>("throw_estream");
    ASSERT_TRUE(thrower);
    std::string message;
    try {
        thrower();
    } catch (const qs::estream& e) {
        message = e.what();
    } catch (...) {
        message = "wrong type";
    }
    EXPECT_EQ(message, "closed by peer");
}

TEST(PluginIsolation, StringReplacedInPluginIsFreedByTheProgram) {
    plugin_library a("a");
    auto replace = a.function<void(shared_record*)>("replace_text");
    ASSERT_TRUE(replace);
    {
        // The 100-character text and the plug-in's 200 extra characters are both too long for a
        // small-string buffer, so each assignment, append and delete works on heap memory.
        auto* record = new shared_record{std::string(100, 'o')};
        replace(record);
        EXPECT_EQ(record->text.rfind("replaced by plug-in a", 0), 0u);
        record->text += " and grown by the program";  // reallocates in this module
        delete record;                                 // frees what the plug-in allocated
    }
}

// State that must be one per program is not per module: a plug-in's copy of
// the log writes into the log the program opened, and only while it is open.
TEST(PluginIsolation, PluginLinesGoToTheProgramsLog) {
    plugin_library a("a"), b("b");
    auto a_log = a.function<void(const char*)>("write_module_log");
    auto b_log = b.function<void(const char*)>("write_module_log");
    ASSERT_TRUE(a_log && b_log);
    qs::test::temp_folder folder;
    const std::string path = folder.path("Quillstream.log");
    // Lines written before open_log and after close_log must not appear in the file, as the checks
    // of "before" and "after" show.
    a_log("before the log is open");
    qs::open_log(path, false);
    a_log("from plug-in a");
    qs::write_log(qs::log_warning, "from the program");
    b_log("from plug-in b");
    qs::close_log();
    b_log("after the log was closed");
    const std::string text = qs::test::temp_folder::read(path);
    const size_t a_line = text.find(": from plug-in a\r\n");
    const size_t own_line = text.find(": from the program\r\n");
    const size_t b_line = text.find(": from plug-in b\r\n");
    EXPECT_NE(a_line, std::string::npos) << text;
    EXPECT_LT(a_line, own_line);
    EXPECT_LT(own_line, b_line);
    EXPECT_NE(b_line, std::string::npos) << text;
    EXPECT_EQ(text.find("before"), std::string::npos);
    EXPECT_EQ(text.find("after"), std::string::npos);
}

// A thread-local with a destructor in a plug-in's code (its copy of the core
// included) keeps the library mapped past its unload while a thread that made
// one lives, and a reload then gets that old copy back: no staged plug-in
// registers one.
TEST(PluginIsolation, NoPluginLibraryRegistersThreadExitDestructors) {
    int libraries = 0;
    std::vector<std::string> registering;
    for (const auto& file : std::filesystem::recursive_directory_iterator(std::string(QS_STAGE_DIR) + "/plugins")) {
        if (file.path().extension() != ".so") continue;
        ++libraries;
        // The undefined dynamic symbols are what the library needs from elsewhere;
        // __cxa_thread_atexit among them means it registers thread-exit destructors.
        const std::string undefined = qs::test::run_for_output({"nm", "-D", "--undefined-only", file.path()});
        // Empty output is treated as nm failing to read the file.
        ASSERT_FALSE(undefined.empty()) << "nm could not read " << file.path();
        if (undefined.find("__cxa_thread_atexit") != std::string::npos)
            registering.push_back(file.path().filename());
    }
    // This keeps the test from passing when the stage folder holds no libraries at all.
    EXPECT_GT(libraries, 0);
    EXPECT_EQ(registering, std::vector<std::string>{});
}

}  // namespace
