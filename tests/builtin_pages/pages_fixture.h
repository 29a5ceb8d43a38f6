#pragma once
// The real server on a free port in a program folder of its own (the default
// skin copied in), with a fake VLC: a fake HTTP server for VLC's pages that
// records every command, and a socket that records RC lines.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/tools_secret.h"
#include "playback/vlc_link.h"
#include "server/server_harness.h"
#include "support/box_referer.h"
#include "support/fake_http_server.h"
#include "support/fake_rc_socket.h"
#include "util/settings.h"
#include "util/url.h"

namespace qs::test {

namespace fs = std::filesystem;

struct page_answer {
    int status = 0;
    std::string head;
    std::string body;
};

class pages_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QS_VLC_HTTP_PORT", std::to_string(vlc.port()).c_str(), 1);
        server = std::make_unique<running_server>(settings_at_start());
        fs::copy(fs::path(QS_SOURCE_DIR) / "skins", folder().path("skins"), fs::copy_options::recursive);
        setenv("TMPDIR", folder().make_dir("tmp").c_str(), 1);
        rc = std::make_unique<fake_rc_socket>(vlc_rc_socket_path());
        set("VLC", "SmartPlaylists", "0");
        set("Settings", "CloseVLCOnQuit", "0");
        set("Appearance", "Background", "0");
        playing("Film", "file:///media/Film.avi", 3, 5, 9);
        vlc.on("/control.html", fake_response(200, ""));
    }

    void TearDown() override {
        server.reset();
        rc.reset();
        unsetenv("TMPDIR");
    }

    // The settings file the server starts with ("": none).
    virtual std::string settings_at_start() { return ""; }

    temp_folder& folder() { return server->folder; }

    static void set(const char* section, const char* key, const std::string& value) {
        write_setting(settings_file, section, key, value);
    }

    // What VLC's status and position pages report.
    void playing(const std::string& media, const std::string& uri, int first, int current, int last) {
        vlc.on("/status.html", fake_response(200, "<root><media>" + media + "</media><uri>" + uri +
                                                      "</uri><state>playing</state></root>"));
        vlc.on("/position.html", fake_response(200, "<root><first>" + std::to_string(first) +
                                                        "</first><current>" + std::to_string(current) +
                                                        "</current><last>" + std::to_string(last) +
                                                        "</last></root>"));
    }

    // The control words VLC got, in order ("add&mrl=..." etc.).
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const auto& r : vlc.requests())
            if (r.path() == "/control.html") out.push_back(r.query().substr(std::string("control=").size()));
        return out;
    }

    // The header line with which the program's own modules call /tools.
    static std::string own_module_header() { return std::string(tools_secret_header) + ": " + tools_secret() + "\r\n"; }
    // A /tools command as a plug-in sends it.
    page_answer get_as_module(const std::string& target) { return get(target, "localhost", own_module_header()); }

    // From the box's home page, unless the headers name another Referer.
    page_answer get(const std::string& target, const std::string& host = "localhost",
                    const std::string& headers = "") {
        raw_client client(server->port);
        std::string referer;
        if (headers.find("Referer:") == std::string::npos)
            referer = "Referer: http://" + host + box_home_page + "\r\n";
        client.send("GET " + target + " HTTP/1.0\r\nHost: " + host + "\r\n" + referer + headers + "\r\n");
        std::string text = client.read_all(30000ms);
        page_answer answer;
        if (text.size() > 12) answer.status = std::atoi(text.c_str() + 9);
        size_t split = text.find("\r\n\r\n");
        answer.head = text.substr(0, split);
        if (split != std::string::npos) answer.body = text.substr(split + 4);
        return answer;
    }

    fake_http_server vlc;
    std::unique_ptr<fake_rc_socket> rc;
    std::unique_ptr<running_server> server;
};

}  // namespace qs::test
