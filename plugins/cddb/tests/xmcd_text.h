#pragma once
// An xmcd database entry for tests, valid unless changed: the lines are
// listed so a test can drop, add or replace one.
#include <string>
#include <vector>

namespace qs::test {

struct xmcd_text {
    std::vector<std::string> head = {
        "# xmcd",
        "#",
        "# Track frame offsets:",
        "#       150",
        "#       14270",
        "#       34875",
        "#",
        "# Disc length: 705 seconds",
        "#",
        "# Revision: 7",
        "# Submitted via: ExampleTagger 2.1 beta",
        "#",
        "DISCID=1b02bf03",
    };
    std::string disc_title = "Les Frères Jacques / L'été \"indien\"";
    bool with_dtitle = true;
    std::vector<std::string> tracks = {"Premier", "Deuxième", "Troisième"};
    std::vector<std::string> more;  // after the tracks and EXTT lines

    std::string text(const char* line_end = "\n") const {
        std::string out;
        for (const std::string& line : head) out += line + line_end;
        if (with_dtitle) out += "DTITLE=" + disc_title + line_end;
        for (size_t i = 0; i < tracks.size(); ++i) out += "TTITLE" + std::to_string(i) + "=" + tracks[i] + line_end;
        for (size_t i = 0; i < tracks.size(); ++i) out += "EXTT" + std::to_string(i) + "=" + line_end;
        for (const std::string& line : more) out += line + line_end;
        return out;
    }
    // A read reply body: status line, entry, terminator.
    std::string read_reply(const std::string& category = "rock", const std::string& id = "1b02bf03") const {
        return "210 " + category + " " + id + " CD database entry follows (until terminating `.')\r\n" +
               text("\r\n") + ".\r\n";
    }
};

}  // namespace qs::test
