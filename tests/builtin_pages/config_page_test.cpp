// /config from the PC's browser: shown and saved only for a loopback peer
// whose Host is localhost, saved only with the token of a page we rendered.
#include <ifaddrs.h>
#include <gtest/gtest.h>

#include <fstream>

#include "pages_fixture.h"

namespace qs::test {
namespace {

class config_page : public pages_fixture {
protected:
    std::string setting(const char* section, const char* key) {
        return read_setting(settings_file, section, key, "<unset>");
    }
    // The token of a freshly rendered settings page.
    std::string page_token() {
        page_answer page = get("/config", "localhost:" + std::to_string(server->port));
        std::string marker = "name=\"token\" value=\"";
        size_t at = page.body.find(marker);
        if (at == std::string::npos) return "";
        at += marker.size();
        return page.body.substr(at, page.body.find('"', at) - at);
    }
};

TEST_F(config_page, shows_each_setting_in_its_placeholder) {
    set("VLC", "Path", "/opt/vlc \"x\"");
    page_answer page = get("/config", "localhost:8080");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("name=\"QS_VLC_Path\" value=\"/opt/vlc &quot;x&quot;\""), std::string::npos);
    // A key still at its default shows the default, so an unchanged save keeps it.
    EXPECT_NE(page.body.find("name=\"QS_VLC_Loop\" value=\"1\""), std::string::npos);
    EXPECT_EQ(page.body.find("$QS_"), std::string::npos);
    EXPECT_EQ(page_token().size(), 64u);
}

TEST_F(config_page, saves_with_the_token_of_a_rendered_page) {
    std::string token = page_token();
    page_answer answer = get("/config?token=" + token + "&QS_VLC_Options=a+b%2Bc&QS_Images_SlideshowDelay=%2541"
                             "&QS_NoSection=1&other=2",
                             "localhost");
    EXPECT_EQ(answer.status, 301);
    EXPECT_NE(answer.head.find("Location: /config"), std::string::npos) << answer.head;
    EXPECT_EQ(setting("VLC", "Options"), "a b c");
    EXPECT_EQ(setting("Images", "SlideshowDelay"), "A");
    EXPECT_EQ(get("/config", "localhost").status, 200) << "the settings file still loads";
}

TEST_F(config_page, saves_nothing_without_a_known_token_or_from_another_host) {
    std::string token = page_token();
    struct attempt {
        std::string query;
        std::string host;
        int status;
    };
    const attempt attempts[] = {
        {"QS_VLC_Path=/tmp/evil", "localhost", 301},
        {"token=&QS_VLC_Path=/tmp/evil", "localhost", 301},
        {"token=0123&QS_VLC_Path=/tmp/evil", "localhost", 301},
        {"token=" + token + "&QS_VLC_Path=/tmp/evil", "127.0.0.1:" + std::to_string(server->port), 200},
        {"token=" + token + "&QS_VLC_Path=/tmp/evil", "LOCALHOST", 200},
        {"token=" + token + "&QS_VLC_Path=/tmp/evil", "evil.example", 200},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.query + " Host " + a.host);
        page_answer answer = get("/config?" + a.query, a.host);
        EXPECT_EQ(answer.status, a.status);
        EXPECT_EQ(setting("VLC", "Path"), "<unset>");
        if (a.status == 200) {
            EXPECT_NE(answer.body.find("Pour configurer Quillstream, allez sur votre PC"), std::string::npos);
            EXPECT_EQ(answer.body.find("QS_VLC_Path"), std::string::npos);
        }
    }
}

TEST_F(config_page, other_hosts_get_the_message_page_not_the_settings) {
    set("VLC", "HttpPassword", "s3cret");
    for (const char* host : {"127.0.0.1", "LOCALHOST", "box.local:8080"}) {
        SCOPED_TRACE(host);
        page_answer page = get("/config", host);
        EXPECT_EQ(page.status, 200);
        EXPECT_NE(page.body.find("Choisissez ensuite Configuration dans le menu."), std::string::npos);
        EXPECT_EQ(page.body.find("token"), std::string::npos);
    }
}

// An IPv4 address of this machine outside 127.0.0.0/8, "" when it has none.
std::string outside_address() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string found;
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        if (std::string(text).rfind("127.", 0) != 0) found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST_F(config_page, a_peer_outside_this_pc_gets_the_message_page_even_as_localhost) {
    std::string address = outside_address();
    if (address.empty()) GTEST_SKIP() << "no address outside the loopback network";
    // Let that address in (read by the first request of the process).
    std::string settings = temp_folder::read(folder().path(settings_file));
    std::ofstream(folder().path(settings_file))
        << "<Quillstream><Security><AuthIP>127.</AuthIP><AuthIP>" << address << "</AuthIP></Security></Quillstream>";
    set("VLC", "SmartPlaylists", "0");
    std::string token = page_token();

    raw_client client(server->port, address.c_str());
    client.send("GET /config?token=" + token + "&QS_VLC_Path=/tmp/evil HTTP/1.0\r\nHost: localhost\r\n\r\n");
    std::string text = client.read_all();
    if (text.empty()) GTEST_SKIP() << "the allowed addresses were read before this test";
    EXPECT_NE(text.find("Pour configurer Quillstream, allez sur votre PC"), std::string::npos) << text;
    EXPECT_EQ(setting("VLC", "Path"), "<unset>");
}

TEST_F(config_page, settings_html_uses_the_digital_track_with_optical_output) {
    set("Settings", "OpticalOutput", "1");
    page_answer page = get("/settings.html");
    EXPECT_NE(page.body.find("value=\"69(en,ac3)\""), std::string::npos);
    EXPECT_EQ(page.body.find("69(en,mp2)"), std::string::npos);
    EXPECT_NE(page.body.find("<include style.inc>"), std::string::npos) << "copied, not rendered";
    page = get("/settings.html?x=1");
    EXPECT_NE(page.body.find("69(en,mp2)"), std::string::npos);
    EXPECT_EQ(page.body.find("<include"), std::string::npos) << "rendered as a template";
}

TEST_F(config_page, skin_paths_render_templates_and_serve_pictures) {
    page_answer page = get("/skin/blank.tpl?x=1");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("charset=UTF-8"), std::string::npos);
    page = get("/skin/images/extras.gif");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body.substr(0, 6), "GIF89a");
    EXPECT_EQ(get("/skin/missing.tpl").status, 404);
}

}  // namespace
}  // namespace qs::test
