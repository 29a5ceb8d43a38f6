#pragma once
// Headless Chromium driven like the box's browser: one page of 720x576, keys
// pressed, pages read and photographed. It talks to Chromium through the
// DevTools protocol over a pipe (no port, no WebSocket).
//
//   qs::test::chromium_session browser(profile_folder);    // chromium_path (headless_chromium.h)
//   browser.open("http://127.0.0.1:8080/skin/home.tpl");
//   browser.press_number_key(7);                 // the remote's 7
//   std::string title = browser.evaluate("document.title");
//   browser.screenshot("/tmp/home.png");
//
// Each call waits (bounded) for its answer; a page load waits until the new
// document is complete. Failures throw std::runtime_error.
#include <sys/types.h>

#include <string>

namespace qs::test {

class chromium_session {
public:
    // Starts Chromium with its profile in that folder. Extra switches (one
    // word each, such as "--host-resolver-rules=...") go on its command line.
    explicit chromium_session(const std::string& profile_folder, const std::string& extra_switch = "");
    ~chromium_session();
    chromium_session(const chromium_session&) = delete;
    chromium_session& operator=(const chromium_session&) = delete;

    // Loads the URL and waits for the page.
    void open(const std::string& url);
    // A digit key as a browser answers it: the link whose accesskey is that
    // digit (Alt and the digit, as Chromium binds access keys). Waits for the
    // page the key leads to.
    void press_number_key(int digit);
    // Runs a script that leads to another page (a form it fills and sends,
    // as the remote's arrows and OK would) and waits for that page.
    void follow(const std::string& script);
    // The value of a JavaScript expression, as text (a number or a boolean as
    // JSON writes it).
    std::string evaluate(const std::string& expression);
    // A PNG of the viewport.
    void screenshot(const std::string& path);

private:
    // Sends one command and returns the whole answer message.
    std::string call(const std::string& method, const std::string& params, bool in_page = true);
    void mark_document();
    void wait_for_new_document();

    pid_t pid_ = -1;
    int to_browser_ = -1;
    int from_browser_ = -1;
    int next_id_ = 0;
    std::string pending_;  // bytes read past the last message
    std::string session_;
};

// A text as a JSON string, quotes included.
std::string json_quote(const std::string& text);

}  // namespace qs::test
