#pragma once
// The DVD page: the skin's dvd.tpl, whose content tags this library fills
// itself with the disc's title, its audio languages and subtitles, the start
// button and the list of its title sets.
#include <string>

#include "dvd_disc.h"
#include "util/text.h"

namespace qs {
class http_request;
}

namespace qs::videodisc {

// What the blocks show besides the disc.
struct dvd_page_view {
    std::string dvd_path;
    int title_set = 1;          // the current one, within the disc's
    std::string volume_label;   // of the volume holding the disc, "" when none
    std::string preferred_language;   // DVD/Language
    std::string preferred_subtitles;  // DVD/Subtitles
};

// "2.0", "5.1"... of a channel count minus one, "<n>Ch" for the others.
std::string channel_text(int channels);
// "AC3", "MPEG1", "MPEG2", "LPCM", "DTS"; "" for the other codings.
std::string coding_text(int format);

// The blocks, each one written when its attribute is exactly "1".
std::string title_block(const std::string& label, const std::string& provider, const tag_attributes& tag);
std::string languages_block(const title_set& set, const std::string& preferred);
std::string subtitles_block(const title_set& set, const std::string& preferred);
std::string start_block(const std::string& dvd_path, int title_set, const tag_attributes& tag);
std::string title_list_block(const std::string& dvd_path, int title_set, int title_set_count);
// Every block the tag asks for, in the fixed order Title, Languages,
// SubTitles, Start, TitleList.
std::string render_dvd_tag(const tag_attributes& tag, const dvd_disc& disc, const dvd_page_view& view);

// Clamps a title set number to the disc's (1 .. count).
int clamp_title_set(int title_set, const dvd_disc& disc);

// Renders the DVD page of the disc at path showing that title set, and ends
// the response. Returns, having written nothing, only when the disc cannot
// be read.
void render_dvd_page(const std::string& dvd_path, int title_set, http_request& request);

}  // namespace qs::videodisc
