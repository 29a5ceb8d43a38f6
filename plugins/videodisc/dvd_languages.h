#pragma once
// The languages a DVD names by their ISO 639-1 code, with the display names
// the DVD page shows and the settings DVD/Language and DVD/Subtitles store.
#include <cstdint>
#include <string>

namespace qs::videodisc {

struct language_row {
    const char* name;         // display name
    const char* native_name;  // "" on most rows
    const char* iso639_1;     // two lower-case letters
    const char* iso639_2t;
    const char* iso639_2b;
};

// 164 rows in the table's own order, then a row of empty texts.
extern const language_row language_table[];
constexpr int language_count = 164;

// The display name of a DVD language code (first letter in the high byte):
// the first row whose ISO 639-1 code is those two letters, "Unknown" for 0 or
// a code no row has.
std::string lookup_language_name(uint16_t code);

}  // namespace qs::videodisc
