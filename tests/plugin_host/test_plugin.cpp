// The test plug-ins of the loader, built from this one source with different
// definitions: PLUGIN_NAME, SDK_VERSION, HANDLER_PATH, CONTENT_TYPE, and the
// flags WITH_HANDLE_REQUEST, WITH_HANDLE_URL, UNLISTED, EXTENSION, SELF_LOADING
// (1: loads the plug-in set into its own core like the real self-loading
// plug-ins; 2: the same, but its unload runs again when called again) and
// START_THREAD (a request starts a thread of its copy that outlives it),
// RECORD_VERSION_CALL (get_sdk_version records its call), OTHER_SIGNATURE
// (the library exports an interface signature other than its core's) and
// PAGE_KIND (what get_page_kind answers for every page).
// Events go to the file named by QS_TEST_EVENTS, one "<name> <event>" a line.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pages/dispatcher.h"
#include "pages/interface_signature.h"
#include "pages/plugin_dispatch.h"
#include "pages/plugin_host.h"
#include "program/builtin_pages.h"
#include "plugin_api.h"
#include "server/http_request.h"

#ifndef SDK_VERSION
#define SDK_VERSION 1
#endif

namespace {

std::mutex event_mutex;

void record(const char* event) {
    const char* path = std::getenv("QS_TEST_EVENTS");
    if (!path) return;
    std::lock_guard lock(event_mutex);
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s\n", PLUGIN_NAME, event);
        std::fclose(f);
    }
}

#if SELF_LOADING
std::atomic<bool> plugin_set_loaded{false};
#endif

#ifdef START_THREAD
std::mutex thread_mutex;
std::vector<std::thread> started_threads;
#endif

}  // namespace

QS_PLUGIN_EXPORT int get_sdk_version() {
#ifdef RECORD_VERSION_CALL
    record("version");
#endif
#if SELF_LOADING
    if (!plugin_set_loaded.exchange(true)) qs::load_plugins(qs::builtin_pages());
#endif
    return SDK_VERSION;
}

#ifdef OTHER_SIGNATURE
QS_PLUGIN_EXPORT uint64_t get_interface_signature() { return qs::interface_signature() ^ 1; }
#endif

#ifdef HANDLER_PATH
QS_PLUGIN_EXPORT const char* get_handler_path() { return HANDLER_PATH; }
#endif

#ifdef PAGE_KIND
QS_PLUGIN_EXPORT int get_page_kind(const char*) { return PAGE_KIND; }
#endif

#ifdef WITH_HANDLE_REQUEST
QS_PLUGIN_EXPORT void handle_request(qs::http_request* request) {
#if SELF_LOADING
    // /self/<path> is served as /<path> by this library's own core;
    // /self/again comes back here through it, for ever.
    std::string rest = request->uri.substr(std::string(HANDLER_PATH).size());
    if (!rest.empty() && rest != "/") {
        request->uri = rest == "/again" ? request->uri : rest;
        request->parse_request_uri();
        qs::dispatch_request(*request);
    }
#endif
#ifdef START_THREAD
    {
        std::lock_guard lock(thread_mutex);
        started_threads.emplace_back([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            record("thread done");
        });
    }
#endif
    request->begin_html_page();
    request->output->put(std::string("page ") + PLUGIN_NAME + " " + request->uri);
    request->finish_response();
}
#endif

#ifdef START_THREAD
// In place of the one every plug-in gets: it ends this library's own
// threads, then its core's.
QS_PLUGIN_EXPORT void end_plugin_threads() {
    record("end threads");
    // Joined, not merely counted: a thread that only said it was done may
    // still run this library's code.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(thread_mutex);
        threads.swap(started_threads);
    }
    for (std::thread& t : threads) t.join();
    qs::end_module_threads();
}
#endif

#ifdef WITH_HANDLE_URL
// A page template whose content tags the host renders.
QS_PLUGIN_EXPORT char* handle_url(const char* uri) {
    std::string text(uri);
    if (text.find("missing") != std::string::npos) return nullptr;
    return qs::copy_to_new_buffer("url page " + text + "\n<content Type=Clock>\n");
}
#endif

#ifdef CONTENT_TYPE
QS_PLUGIN_EXPORT const char* get_handled_content(int i) { return i == 0 ? CONTENT_TYPE : nullptr; }

// Echoes the tag it was given; a tag holding "null" gets no text.
QS_PLUGIN_EXPORT char* handle_content(const char* tag, const char* page_uri) {
    std::string text(tag);
    if (text.find("null") != std::string::npos) return nullptr;
    return qs::copy_to_new_buffer(std::string("{") + PLUGIN_NAME + ":" + text + "}");
}
#endif

#ifdef EXTENSION
QS_PLUGIN_EXPORT const char* get_handled_extension(int i) { return i == 0 ? EXTENSION : nullptr; }
QS_PLUGIN_EXPORT const char* get_handled_filename(int i) { return i == 0 ? "VIDEO_TS" : nullptr; }
#endif

QS_PLUGIN_EXPORT void free_memory(char* buffer) {
    if (!buffer) record("free null");
    qs::release_buffer(buffer);
}

QS_PLUGIN_EXPORT void on_unload_plugin() {
    record("unload");
#if SELF_LOADING == 1
    if (plugin_set_loaded.exchange(false)) qs::unload_plugins();
#elif SELF_LOADING == 2
    plugin_set_loaded = false;
    qs::unload_plugins();
#endif
}

QS_PLUGIN_EXPORT const char* get_description_text(int i) { return i == 0 ? PLUGIN_NAME : nullptr; }

#ifdef UNLISTED
QS_PLUGIN_EXPORT void do_not_list_in_extras() {}
#endif
