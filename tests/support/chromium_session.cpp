/*
 * Drives a headless Chromium through the DevTools protocol over two pipes, with NUL-terminated
 * JSON messages going each way. The constructor starts the browser with its pipe ends on
 * descriptors 3 and 4, opens a blank page and attaches to it, and keeps the session id that call
 * adds to page commands. call writes one command under a fresh id, then reads until the answer
 * with that id arrives, dropping events and other answers; pending_ keeps bytes read past the last
 * message. Each navigation sets a mark in the current window, acts, then polls until a complete
 * document without the mark appears. json_field and base64_decode read the answers without a JSON
 * library.
 */
#include "support/chromium_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "support/headless_chromium.h"
#include "support/test_children.h"
#include "util/text.h"

namespace qs::test {

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// Upper bound on the wait for one command's answer; call throws once it passes.
constexpr auto answer_limit = 30s;
constexpr auto page_limit = 30s;

// The JSON value that follows "name": in a message: a string decoded, or
// the literal up to the next ',' or '}'; "" when the name is absent.
std::string json_field(const std::string& message, const std::string& name) {
    // Finds the first "name": anywhere in the message, nested objects included, with no space
    // allowed after the colon. For {"id":3,"result":{"result":{"type":"boolean","value":true}}}
    // and "value", the literal branch gives "true".
    std::string key = "\"" + name + "\":";
    size_t at = message.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    if (at >= message.size()) return "";
    if (message[at] != '"') {
        // A literal ends at the next ',' or '}'; when neither follows, npos makes substr take the
        // rest of the message.
        size_t end = message.find_first_of(",}", at);
        return message.substr(at, end - at);
    }
    std::string out;
    for (size_t i = at + 1; i < message.size(); ++i) {
        char c = message[i];
        if (c == '"') return out;
        // Any character other than a backslash is copied as a byte, and so is a backslash that
        // ends the message.
        if (c != '\\' || i + 1 >= message.size()) {
            out += c;
            continue;
        }
        char e = message[++i];
        switch (e) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                unsigned code = std::stoul(message.substr(i + 1, 4), nullptr, 16);
                i += 4;
                if (code >= 0xD800 && code < 0xDC00 && message.compare(i + 1, 2, "\\u") == 0) {
                    unsigned low = std::stoul(message.substr(i + 3, 4), nullptr, 16);
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
                append_utf8(out, code);
                break;
            }
            default: out += e;  // '"', '\\', '/'
        }
    }
    return out;
}

// Decodes standard base64 and skips any character outside its alphabet. Each character adds six
// bits, and a byte comes out whenever eight are held: "TWE=" gives 'M' after the second character
// and 'a' after the third, and the '=' is skipped.
std::string base64_decode(const std::string& text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else continue;  // '=' and line breaks
        buffer = (buffer << 6) | unsigned(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Only the eight bits just above the remaining count are read, so older bits left
            // higher in buffer never reach the output.
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace

std::string json_quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

chromium_session::chromium_session(const std::string& profile_folder, const std::string& extra_switch) {
    // commands carries bytes from this process to Chromium and answers the other way; both pipes
    // are created close-on-exec.
    int commands[2], answers[2];
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for Chromium");
    std::vector<std::string> words = chromium_command(profile_folder);
    words.push_back("--remote-debugging-pipe");
    if (!extra_switch.empty()) words.push_back(extra_switch);
    words.push_back("about:blank");
    // Chromium reads commands on descriptor 3 and answers on 4.
    child_setup setup;
    setup.output_file = profile_folder + "/chromium.log";
    setup.descriptors = {{commands[0], 3}, {answers[1], 4}};
    // The command words after the first go as arguments, with chromium_path as the program, and
    // the browser's output goes to chromium.log in the profile folder.
    pid_ = start_child(chromium_path, {words.begin() + 1, words.end()}, setup);
    ::close(commands[0]);
    ::close(answers[1]);
    to_browser_ = commands[1];
    from_browser_ = answers[0];
    // A start that fails leaves pid_ at -1 and throws.
    if (pid_ <= 0) {
        pid_ = -1;
        throw std::runtime_error("Chromium did not start");
    }
    try {
        // Creating the target and attaching to it are browser-level commands, so they go without a
        // session id. With flatten set, later page commands travel on the same pipe, tagged with
        // session_.
        std::string target =
            json_field(call("Target.createTarget", "{\"url\":\"about:blank\"}", false), "targetId");
        session_ = json_field(
            call("Target.attachToTarget", "{\"targetId\":" + json_quote(target) + ",\"flatten\":true}", false),
            "sessionId");
        if (session_.empty()) throw std::runtime_error("no page in Chromium");
        // The box's screen, whatever the window's frame takes.
        call("Emulation.setDeviceMetricsOverride",
             "{\"width\":720,\"height\":576,\"deviceScaleFactor\":1,\"mobile\":false}");
    } catch (const std::runtime_error&) {
        ::close(to_browser_);
        ::close(from_browser_);
        // A failure after the start closes both pipes and ends the child within two seconds before
        // the error goes on, since the destructor does not run for a constructor that throws.
        end_child(pid_, 2s);
        throw;
    }
}

chromium_session::~chromium_session() {
    // Nothing was started when pid_ is not positive.
    if (pid_ <= 0) return;
    try {
        call("Browser.close", "{}", false);
    } catch (const std::runtime_error&) {
    }
    ::close(to_browser_);
    ::close(from_browser_);
    // Given its time to close, then ended with its helpers.
    int status = 0;
    // waitpid with WNOHANG is polled for up to five seconds. If the browser exits in time,
    // end_child_group then ends its helpers; otherwise end_child stops the browser.
    if (eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 5s))
        end_child_group(pid_);
    else
        end_child(pid_, 2s);
}

std::string chromium_session::call(const std::string& method, const std::string& params, bool in_page) {
    // Ids start at 1 and grow with each command, so an answer is matched to its command by the id
    // alone.
    int id = ++next_id_;
    std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":" + json_quote(method) +
                          ",\"params\":" + params;
    if (in_page) message += ",\"sessionId\":" + json_quote(session_);
    message += "}";
    // The pipe transport frames each message with a trailing NUL byte.
    message += '\0';
    for (size_t sent = 0; sent < message.size();) {
        ssize_t n = ::write(to_browser_, message.data() + sent, message.size() - sent);
        if (n <= 0) throw std::runtime_error("Chromium went away");
        sent += size_t(n);
    }
    // Messages end with a NUL; events in between are passed over.
    std::string id_field = "\"id\":" + std::to_string(id) + ",";
    auto until = steady::now() + answer_limit;
    for (;;) {
        size_t end;
        while ((end = pending_.find('\0')) != std::string::npos) {
            std::string answer = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            // Only a message beginning exactly {"id":N, is this command's answer; events and
            // answers to earlier commands that ran out of time are dropped. With id 5, an answer
            // {"id":5,"error":{"message":"..."}} throws with that message.
            if (answer.rfind("{" + id_field, 0) != 0) continue;
            if (answer.compare(1 + id_field.size(), 8, "\"error\":") == 0)
                throw std::runtime_error(method + " failed: " + json_field(answer, "message"));
            return answer;
        }
        // The deadline is checked only between reads, and each poll waits at most 200 ms.
        if (steady::now() > until) throw std::runtime_error(method + ": no answer from Chromium");
        pollfd p{from_browser_, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buffer[65536];
        ssize_t n = ::read(from_browser_, buffer, sizeof buffer);
        if (n <= 0) throw std::runtime_error("Chromium went away");
        pending_.append(buffer, size_t(n));
    }
}

// returnByValue makes the result arrive as a JSON value, so json_field finds its "value": a string
// decoded, a number or boolean as its literal, or "" when there is no value.
std::string chromium_session::evaluate(const std::string& expression) {
    std::string answer =
        call("Runtime.evaluate", "{\"expression\":" + json_quote(expression) + ",\"returnByValue\":true}");
    return json_field(answer, "value");
}

// The old document carries a mark that a new one lacks.
void chromium_session::mark_document() { evaluate("window.qsWalkMark = 1"); }

// Polls every 50 ms for up to 30 seconds. An evaluate that throws while one document replaces
// another is retried rather than ending the wait.
void chromium_session::wait_for_new_document() {
    auto until = steady::now() + page_limit;
    while (steady::now() < until) {
        try {
            if (evaluate("window.qsWalkMark === undefined && document.readyState === 'complete'") == "true") return;
        } catch (const std::runtime_error&) {
            // A page between two documents may not answer.
        }
        std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("the page did not load");
}

void chromium_session::open(const std::string& url) {
    // Setting the mark first means the wait can end only on a document created after this point.
    mark_document();
    call("Page.navigate", "{\"url\":" + json_quote(url) + "}");
    wait_for_new_document();
}

void chromium_session::press_number_key(int digit) {
    std::string key = std::to_string(digit);
    // modifiers 1 is Alt in the DevTools Input domain. The virtual key code is the ASCII code of
    // the digit: 48 + 7 = 55 for the 7.
    std::string event = ",\"modifiers\":1,\"key\":\"" + key + "\",\"code\":\"Digit" + key +
                        "\",\"windowsVirtualKeyCode\":" + std::to_string(48 + digit);
    mark_document();
    // Blink finds the access key by the key's text without its modifiers.
    call("Input.dispatchKeyEvent",
         "{\"type\":\"keyDown\",\"text\":\"" + key + "\",\"unmodifiedText\":\"" + key + "\"" + event + "}");
    // The keyUp event carries no text.
    call("Input.dispatchKeyEvent", "{\"type\":\"keyUp\"" + event + "}");
    wait_for_new_document();
}

void chromium_session::follow(const std::string& script) {
    mark_document();
    evaluate(script);
    wait_for_new_document();
}

void chromium_session::screenshot(const std::string& path) {
    // The PNG arrives base64-encoded in the answer's "data" field.
    std::string data = json_field(call("Page.captureScreenshot", "{\"format\":\"png\"}"), "data");
    std::ofstream(path, std::ios::binary) << base64_decode(data);
}

}  // namespace qs::test
