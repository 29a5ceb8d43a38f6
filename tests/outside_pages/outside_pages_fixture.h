#pragma once
// The staged program with its real plug-ins, a fake VLC that plays a film,
// favourites and a bookmark, and every outside service (relay, lyrics,
// weather, TV listings) pointed at one site of the test's making, which the
// settings let in by its address and port only. What a test must leave as it
// was: the settings, favourites and bookmarks files byte for byte, no power
// action, a server that still answers.
#include <gtest/gtest.h>

#include <string>

#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/staged_program.h"

namespace qs::test {

class outside_pages_fixture : public ::testing::Test {
protected:
    struct kept_state {
        std::string settings, favorites, bookmarks;
        bool operator==(const kept_state&) const = default;
    };

    void SetUp() override {
        vlc.on("/status.html", fake_response(200, "<status>\n<media>film</media>\n<uri>file:///films/f.avi</uri>\n"
                                                  "<state>playing</state>\n<length>7200</length>\n<time>60</time>\n"
                                                  "</status>\n"));
        program.write_settings("<VLC><Path>/nonexistent/vlc</Path><HttpPassword>secret</HttpPassword></VLC>"
                               "<Services><LyricsUrl>" + site.url("") + "</LyricsUrl><WeatherUrl>" + site.url("") +
                               "</WeatherUrl><TVListingsUrl>" + site.url("") + "</TVListingsUrl></Services>" +
                               relay_host_setting(site));
        program.folder.write("Favorites.xml",
                             "<Quillstream><Favorites>"
                             "<Favorite Title=\"Films\" Path=\"/tmp\" Image=\"\" />"
                             "<Favorite Title=\"Veille\" Path=\"url:/shutdown?hibernate&amp;token=$token\" Image=\"\" />"
                             "</Favorites></Quillstream>");
        program.folder.write("bookmarks.xml",
                             "<Quillstream><bcdefghijk><File>file:///films/f.avi</File><Time>10</Time></bcdefghijk>"
                             "</Quillstream>");
        ASSERT_TRUE(program.start({{"QS_VLC_HTTP_PORT", std::to_string(vlc.port())}}));
        before = kept();
    }

    kept_state kept() const {
        return {temp_folder::read(program.folder.path("Quillstream.xml")),
                temp_folder::read(program.folder.path("Favorites.xml")),
                temp_folder::read(program.folder.path("bookmarks.xml"))};
    }

    void expect_nothing_acted() {
        EXPECT_TRUE(kept() == before) << "settings, favourites or bookmarks changed";
        EXPECT_EQ(program.power_actions(), "");
        EXPECT_TRUE(process_is_running(program.pid()));
        EXPECT_EQ(program.get("/about").status, 200);
    }

    // The program's address, as pages of another site name it.
    std::string server() const { return "127.0.0.1:" + std::to_string(program.port()); }
    std::string log() const { return temp_folder::read(program.folder.path("Quillstream.log")); }

    fake_http_server vlc;
    fake_http_server site;
    staged_program program;
    kept_state before;
};

}  // namespace qs::test
