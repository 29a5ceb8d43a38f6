#pragma once
// A CD database on a fake HTTP server that knows a few albums by disc id,
// answered through its web gateway; the settings file of the current folder
// is pointed at it. Lookups of any other disc find nothing, quickly.
//
//   test::fake_http_server cddb;
//   test::serve_cd_albums(cddb, {{id_of(image), "Artiste / Album", {"Un", "Deux"}}});
#include <cstdio>
#include <string>
#include <vector>

#include "support/fake_http_server.h"
#include "util/settings.h"

namespace qs::test {

struct cd_album_entry {
    unsigned disc_id;
    std::string disc_title;  // "artist / title"
    std::vector<std::string> tracks;
};

inline void serve_cd_albums(fake_http_server& server, std::vector<cd_album_entry> albums) {
    const std::string here = "127.0.0.1:" + std::to_string(server.port());
    write_setting(settings_file, "FreeDB", "MasterHost", here);
    write_setting(settings_file, "FreeDB", "GatewayHost", here);
    write_setting(settings_file, "Security", "RelayHost", here);
    server.set_handler([albums = std::move(albums)](const recorded_request& request) {
        for (const auto& album : albums) {
            char hex_id[16];
            std::snprintf(hex_id, sizeof hex_id, "%x", album.disc_id);
            if (request.query().starts_with(std::string("cmd=cddb+read+rock+") + hex_id + "&")) {
                std::string body = "210 rock " + std::string(hex_id) + "\r\nDTITLE=" + album.disc_title + "\r\n";
                for (size_t i = 0; i < album.tracks.size(); ++i)
                    body += "TTITLE" + std::to_string(i) + "=" + album.tracks[i] + "\r\n";
                return fake_response(200, body + ".\r\n");
            }
        }
        return fake_response(404, "Not Found");
    });
}

}  // namespace qs::test
