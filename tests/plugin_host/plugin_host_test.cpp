#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pages/interface_signature.h"
#include "pages/plugin_dispatch.h"
#include "pages/plugin_host.h"
#include "program/builtin_pages.h"
#include "support/page_engine_folder.h"
#include "util/log.h"

namespace {

using qs::test::page_engine_folder;
using qs::test::request_page;

// Records the plug-ins' events ("<name> <event>" lines) in a file of the folder.
class PluginHost : public ::testing::Test {
protected:
    void SetUp() override {
        events_path_ = folder.dir.path("events.txt");
        ::setenv("QS_TEST_EVENTS", events_path_.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("QS_TEST_EVENTS"); }

    std::vector<std::string> events() const {
        std::vector<std::string> lines;
        std::ifstream in(events_path_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static std::vector<std::string> keys() {
        std::vector<std::string> result;
        for (const auto& [key, entry] : qs::the_plugin_host.snapshot()) result.push_back(key);
        return result;
    }

    page_engine_folder folder;
    std::string events_path_;
};

using strings = std::vector<std::string>;

TEST_F(PluginHost, LoaderAcceptsOnlyVersionOneLibrariesInPluginSubfolders) {
    folder.add_plugin("zeta", "Zeta");
    folder.add_plugin("alpha", "alpha", "alpha.SO");          // upper-case extension loads
    folder.add_plugin("urlpage", "alpha", "urlpage.so.bak");  // not a library name
    folder.dir.write("plugins/alpha/notes.so", "not a library");
    folder.add_plugin("play", ".", "play.so");                // directly in plugins/
    folder.add_plugin("version2", "other");                   // answers version 2
    folder.add_plugin("pathonly", "other");                   // nothing to answer with
    folder.add_plugin("weather", "content");                  // content tags only
    std::string log_path = folder.dir.path("Quillstream.log");
    qs::open_log(log_path, false);
    qs::load_plugins(qs::builtin_pages());
    qs::close_log();

    // Byte order of the keys: "/Zeta" before "/alpha"; a library without a
    // handler path is keyed by its library path.
    EXPECT_EQ(keys(), (strings{"/Zeta", "/alpha", "plugins/content/weather.so"}));
    // Folders and files are visited without regard to case: alpha before Zeta.
    std::string log = qs::test::temp_folder::read(log_path);
    size_t alpha = log.find("Plugin plugins/alpha/alpha.SO chargé");
    size_t zeta = log.find("Plugin plugins/Zeta/zeta.so chargé");
    ASSERT_NE(alpha, std::string::npos) << log;
    ASSERT_NE(zeta, std::string::npos) << log;
    EXPECT_LT(alpha, zeta);
    EXPECT_NE(log.find("Erreur: Plugin plugins/other/version2.so refusé : version d'interface 2, le programme "
                       "attend la version 1\r\n"),
              std::string::npos)
        << log;

    EXPECT_EQ(request_page("/alpha/x?y=1").body(), "page alpha /alpha/x?y=1");
    EXPECT_EQ(request_page("/version2").status, 404);
    EXPECT_EQ(request_page("/pathonly").status, 404);
    EXPECT_EQ(request_page("/urlpage").status, 404);
    EXPECT_EQ(request_page("/play").status, 404);  // the built-in page, not built yet
    // The content-only library renders its tags though no path reaches it.
    EXPECT_EQ(qs::the_plugin_host.get_plugin_content("WEATHER", "<content Type=Weather>", "/p"),
              "{weather:<content Type=Weather>}");
    // Two plug-ins list the clock: the first key in byte order renders it.
    EXPECT_EQ(qs::the_plugin_host.get_plugin_content("Clock", "<c>", "/p"), "{zeta:<c>}");
}

// A library left from another build shares the request and the slots with
// the program under another layout: it is refused before any of its code
// runs, and the log says which and why, as it does for a file that does not
// load at all.
TEST_F(PluginHost, LibraryBuiltAgainstAnotherCoreIsRefusedWithTheReasonLogged) {
    folder.add_plugin("alpha", "alpha");
    folder.add_plugin("unsigned", "unsigned");
    folder.add_plugin("othercore", "othercore");
    folder.dir.write("plugins/broken/broken.so", "not a library");
    std::string log_path = folder.dir.path("Quillstream.log");
    qs::open_log(log_path, false);
    qs::load_plugins(qs::builtin_pages());
    qs::close_log();

    EXPECT_EQ(keys(), (strings{"/alpha"}));
    EXPECT_EQ(events(), strings{}) << "get_sdk_version of a refused library ran";
    EXPECT_EQ(request_page("/othercore").status, 404);
    const std::string log = qs::test::temp_folder::read(log_path);
    EXPECT_NE(log.find("Erreur: Plugin plugins/unsigned/unsigned.so refusé : il ne porte pas de signature "
                       "d'interface"),
              std::string::npos)
        << log;
    char signatures[128];
    std::snprintf(signatures, sizeof signatures, "(signature d'interface %016llx, celle du programme %016llx)",
                  static_cast<unsigned long long>(qs::interface_signature() ^ 1),
                  static_cast<unsigned long long>(qs::interface_signature()));
    EXPECT_NE(log.find(std::string("Erreur: Plugin plugins/othercore/othercore.so refusé : construit pour une "
                                   "autre version du programme ") + signatures),
              std::string::npos)
        << log;
    // dlerror's reason, which names the file.
    EXPECT_NE(log.find("Erreur: Plugin plugins/broken/broken.so non chargé : plugins/broken/broken.so: "),
              std::string::npos)
        << log;
}

TEST_F(PluginHost, PluginKeyedPlayTakesThePlayPageButNotSlideshow) {
    folder.add_plugin("play", "play");
    qs::load_plugins(qs::builtin_pages());
    EXPECT_EQ(qs::lookup_path_handler("/play"), &qs::the_plugin_host);
    qs::handler_node* slideshow = qs::lookup_path_handler("/slideshow");
    ASSERT_NE(slideshow, nullptr);
    EXPECT_NE(slideshow, &qs::the_plugin_host);
    EXPECT_EQ(request_page("/play?file=a.avi").body(), "page play /play?file=a.avi");
    EXPECT_EQ(qs::lookup_path_handler("/missing"), nullptr);
}

TEST_F(PluginHost, RequestKeyIsTheRawFirstSegment) {
    folder.add_plugin("alpha", "alpha");
    qs::load_plugins(qs::builtin_pages());
    EXPECT_EQ(request_page("/alpha?path=c:/").body(), "page alpha /alpha?path=c:/");
    EXPECT_EQ(request_page("/alpha/sub?path=x").body(), "page alpha /alpha/sub?path=x");
    EXPECT_EQ(request_page("/alphas").status, 404);
    // The dispatcher finds the decoded path, the plug-in dispatch the raw key.
    EXPECT_EQ(request_page("/%61lpha").status, 404);
}

TEST_F(PluginHost, LaterLibraryWithTheSameKeyTakesTheEntryAndKeepsTheLists) {
    folder.add_plugin("dup_first", "a");
    folder.add_plugin("dup_second", "b");
    qs::load_plugins(qs::builtin_pages());
    auto entries = qs::the_plugin_host.snapshot();
    ASSERT_EQ(entries.size(), 1u);
    const qs::plugin_entry& entry = entries[0].second;
    EXPECT_EQ(entries[0].first, "/dup");
    EXPECT_EQ(entry.name, "b");
    EXPECT_EQ(entry.extensions, (strings{".aaa", ".bbb"}));
    EXPECT_FALSE(entry.listed);
    EXPECT_EQ(request_page("/dup").body(), "page dup_second /dup");
    entries.clear();

    // Both libraries are freed by the unload, each once.
    qs::unload_plugins();
    strings freed = events();
    EXPECT_EQ(freed, (strings{"dup_second unload", "dup_first unload"}));
}

TEST_F(PluginHost, FilesAreFoundByNameOrExtension) {
    folder.add_plugin("dup_first", "a");  // ".aaa" and the name "VIDEO_TS"
    qs::load_plugins(qs::builtin_pages());
    qs::plugin_entry found;
    EXPECT_TRUE(qs::the_plugin_host.find_plugin_for_file("/media/DVD/VIDEO_TS/", true, found));
    EXPECT_EQ(found.name, "a");
    // The names were lower-cased when loaded; is_file_handled compares as written.
    EXPECT_FALSE(qs::the_plugin_host.is_file_handled("/media/DVD/VIDEO_TS"));
    EXPECT_TRUE(qs::the_plugin_host.is_file_handled("/media/DVD/video_ts"));
    EXPECT_TRUE(qs::the_plugin_host.find_plugin_for_file("/m/film.AAA", false, found));
    EXPECT_FALSE(qs::the_plugin_host.find_plugin_for_file("/m/film.AAA", true, found));
    EXPECT_TRUE(qs::the_plugin_host.is_extension_handled(".aaa"));
    EXPECT_FALSE(qs::the_plugin_host.is_extension_handled(".AAA"));
}

TEST_F(PluginHost, ContentOfAMissingTypeOrNullIsEmptyAndNullIsStillFreed) {
    folder.add_plugin("weather", "weather");
    qs::load_plugins(qs::builtin_pages());
    EXPECT_EQ(qs::the_plugin_host.get_plugin_content("Sun", "<content Type=Sun>", "/"), "");
    EXPECT_EQ(qs::the_plugin_host.get_plugin_content("weather", "<content Type=weather null>", "/"),
              "");
    EXPECT_EQ(events(), (strings{"weather free null"}));
}

TEST_F(PluginHost, UrlPageIsRenderedFromItsOwnTemporaryTemplate) {
    folder.add_plugin("urlpage", "urlpage");
    folder.add_plugin("alpha", "alpha");
    folder.dir.make_dir("plugins/urlpage");
    qs::load_plugins(qs::builtin_pages());
    qs::test::page_answer answer = request_page("/urlpage/x");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body(), "url page /urlpage/x\n{alpha:<content Type=Clock>}");
    EXPECT_EQ(request_page("/urlpage/missing").status, 404);
    // No temporary template is left behind.
    strings left;
    for (const auto& e : std::filesystem::directory_iterator(folder.dir.path("plugins/urlpage")))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (strings{"urlpage.so"}));
}

TEST_F(PluginHost, UnloadCommandLeavesOnlyTheCommandsAndReloadBringsAllBack) {
    folder.add_plugin("alpha", "alpha");
    qs::load_plugins(qs::builtin_pages());
    EXPECT_EQ(request_page("/alpha").status, 200);
    qs::test::page_answer unload = request_page("/unload_plugins");
    EXPECT_EQ(unload.status, 200);
    EXPECT_EQ(unload.body(), "OK");
    EXPECT_EQ(events(), (strings{"alpha unload"}));
    for (const char* path : {"/alpha", "/", "/about", "/favicon.ico", "/skin/x"})
        EXPECT_EQ(request_page(path).status, 404) << path;

    EXPECT_EQ(request_page("/reload_plugins").body(), "OK");
    EXPECT_EQ(request_page("/alpha").body(), "page alpha /alpha");
    EXPECT_NE(qs::lookup_path_handler("/about"), nullptr);
}

TEST_F(PluginHost, CopyToNewBufferOfEmptyTextIsOneZeroByte) {
    char* buffer = qs::copy_to_new_buffer("");
    EXPECT_EQ(buffer[0], '\0');
    qs::release_buffer(buffer);
    buffer = qs::copy_to_new_buffer(std::string("ab\0cd", 5));
    EXPECT_EQ(std::string(buffer, 5), std::string("ab\0\0\0", 5));
    qs::release_buffer(buffer);
}

// A plug-in that loads the whole set into its own core serves requests it
// re-dispatches there; unloading releases its set and every library once.
TEST_F(PluginHost, SelfLoadingPluginRedispatchesThroughItsOwnCore) {
    folder.add_plugin("self", "self");
    folder.add_plugin("alpha", "alpha");
    qs::load_plugins(qs::builtin_pages());
    EXPECT_EQ(request_page("/self/alpha/x").body(), "page alpha /alpha/x");
    EXPECT_EQ(request_page("/self").body(), "page self /self");
    qs::unload_plugins();
    strings unloads = events();
    std::sort(unloads.begin(), unloads.end());
    // Main table: alpha, self (self unloads its set: alpha, and itself again,
    // which does nothing).
    EXPECT_EQ(unloads, (strings{"alpha unload", "alpha unload", "self unload", "self unload"}));
    // Everything loads again afterwards.
    qs::load_plugins(qs::builtin_pages());
    EXPECT_EQ(request_page("/self/alpha").body(), "page alpha /alpha");
}

TEST_F(PluginHost, PluginCopyWhoseUnloadRunsAgainDoesNotCrash) {
    folder.add_plugin("reentrant", "reentrant");
    folder.add_plugin("alpha", "alpha");
    qs::load_plugins(qs::builtin_pages());
    EXPECT_EQ(request_page("/reentrant/alpha").body(), "page alpha /alpha");
    qs::unload_plugins();
    qs::load_plugins(qs::builtin_pages());
    EXPECT_EQ(request_page("/reentrant/alpha").body(), "page alpha /alpha");
    // A reload asked for through the plug-in's own core does not wait for
    // the request that asks for it.
    EXPECT_EQ(request_page("/reentrant/reload_plugins").body(), "OK");
    EXPECT_EQ(request_page("/reload_plugins").body(), "OK");
    EXPECT_EQ(request_page("/reentrant/alpha").body(), "page alpha /alpha");
}

TEST_F(PluginHost, RedirectLoopAcrossModulesEndsInAnError) {
    folder.add_plugin("self", "self");
    qs::load_plugins(qs::builtin_pages());
    qs::test::page_answer answer = request_page("/self/again");
    EXPECT_EQ(answer.status, 500);
    EXPECT_NE(answer.text.find("Too many internal redirects"), std::string::npos);
}

TEST_F(PluginHost, LibraryIsFreedOnlyAfterTheThreadsItsCoreStarted) {
    folder.add_plugin("threads", "threads");
    qs::load_plugins(qs::builtin_pages());
    EXPECT_EQ(request_page("/threads").status, 200);  // leaves a thread running in the library
    qs::unload_plugins();                              // would unmap it under that thread
    EXPECT_EQ(events(), (strings{"threads unload", "threads end threads", "threads thread done"}));
}

// A thread that served a plug-in's page lives on (a client's connection kept
// open): the unload frees the library all the same, and the next load maps
// what the file holds then, not the copy loaded before.
TEST_F(PluginHost, UnloadFreesTheLibraryWhileAThreadThatRanItLives) {
    folder.add_plugin("alpha", "alpha");
    qs::load_plugins(qs::builtin_pages());
    std::promise<void> served, done;
    std::thread connection([&] {
        EXPECT_EQ(request_page("/alpha").status, 200);
        served.set_value();
        done.get_future().wait();
    });
    served.get_future().wait();
    qs::unload_plugins();
    const std::string library = std::filesystem::canonical(folder.dir.path("plugins/alpha/alpha.so")).string();
    EXPECT_EQ(qs::test::temp_folder::read("/proc/self/maps").find(library), std::string::npos);

    std::filesystem::remove(library);  // an update takes its place
    folder.add_plugin("zeta", "alpha", "alpha.so");
    qs::load_plugins(qs::builtin_pages());
    EXPECT_EQ(request_page("/Zeta").body(), "page zeta /Zeta");
    EXPECT_EQ(request_page("/alpha").status, 404);
    done.set_value();
    connection.join();
}

// Requests, content tags and re-dispatches through a plug-in's own core run
// on several threads while another thread reloads and unloads the plug-ins:
// nothing may touch a freed entry or unmapped code (run under AddressSanitizer).
TEST_F(PluginHost, ReloadUnderConcurrentRequestsIsSafe) {
    ::unsetenv("QS_TEST_EVENTS");
    folder.add_plugin("alpha", "alpha");
    folder.add_plugin("self", "self");
    folder.add_plugin("reentrant", "reentrant");
    folder.add_plugin("threads", "threads");
    folder.add_plugin("weather", "weather");
    qs::load_plugins(qs::builtin_pages());

    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    const char* paths[] = {"/alpha/a", "/self/alpha/b", "/reentrant/alpha", "/threads",
                           "/self/self/alpha", "/reentrant/reload_plugins"};
    for (int t = 0; t < 6; ++t) {
        clients.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                int status = request_page(paths[(t + i) % 6]).status;
                EXPECT_TRUE(status == 200 || status == 404) << status;
                std::string content = qs::the_plugin_host.get_plugin_content("weather", "<w>", "/");
                EXPECT_TRUE(content.empty() || content == "{weather:<w>}") << content;
                ++answered;
            }
        });
    }
    for (int round = 0; round < 40; ++round) {
        if (round % 3 == 2) {
            request_page("/unload_plugins");
            std::this_thread::yield();
            request_page("/reload_plugins");
        } else {
            qs::reload_plugins();
        }
    }
    stop = true;
    for (auto& c : clients) c.join();
    EXPECT_GT(answered.load(), 0);
    qs::reload_plugins();
    EXPECT_EQ(request_page("/self/alpha").body(), "page alpha /alpha");
}

}  // namespace
