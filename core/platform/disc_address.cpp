/*
 * Builds and reads back the DVD and CD addresses: each public call passes its fixed scheme to one
 * shared builder or parser, so both disc kinds share a single layout. The builder makes the path
 * absolute, percent-encodes it with the set below and appends the number clamped to at least 1.
 * The parser accepts the address with or without "//" and with or without the numbers, and writes
 * its result only on success.
 */
#include "platform/disc_address.h"

#include <algorithm>

#include "base/decimal.h"
#include "base/paths.h"
#include "util/url.h"

namespace qs {

namespace {

constexpr std::string_view dvd_scheme = "dvdsimple:";
constexpr std::string_view cd_scheme = "cdda:";

// Everything but letters, digits, "-._~" and '/' is encoded, as VLC encodes
// the paths of the addresses it makes.
const char_set& address_path_unsafe() {
    // Built once on first use and kept, so every address encodes its path the same way.
    static const char_set set = all_but_unreserved("/");
    return set;
}

// substr clamps to the text's length, so a text shorter than the scheme compares unequal and gives
// false.
bool has_scheme(std::string_view scheme, std::string_view mrl) { return mrl.substr(0, scheme.size()) == scheme; }

// "<scheme>//<encoded absolute path>#<number>".
std::string make_disc_address(std::string_view scheme, const std::string& path, int number) {
    std::string absolute = path.empty() || path[0] == '/' ? path : get_full_path(path);
    return std::string(scheme) + "//" + url_encode_set(absolute, address_path_unsafe()) + "#" +
           std::to_string(number < 1 ? 1 : number);
}

// Reads "<scheme>[//]<path>[#<number>[:<number>]]".
bool parse_disc_address(std::string_view scheme, std::string_view mrl, disc_address& out) {
    if (!has_scheme(scheme, mrl)) return false;
    std::string_view rest = mrl.substr(scheme.size());
    if (rest.substr(0, 2) == "//") rest.remove_prefix(2);
    disc_address address;
    size_t hash = rest.find('#');
    address.path = std::string(rest.substr(0, hash));
    // The path is decoded only up to '#', so an encoded "%23" inside it is not taken as the title
    // mark.
    percent_decode(address.path);
    if (hash != std::string_view::npos) {
        std::string_view sections = rest.substr(hash + 1);
        size_t colon = sections.find(':');
        address.title = std::max(0, decimal_int(sections.substr(0, colon)));
        if (colon != std::string_view::npos)
            address.chapter = std::max(0, decimal_int(sections.substr(colon + 1)));
    }
    // out is assigned only here, after the whole address has been read, so it stays untouched on
    // false.
    out = std::move(address);
    return true;
}

}  // namespace

std::string make_dvd_address(const std::string& path, int title) {
    return make_disc_address(dvd_scheme, path, title);
}

bool is_dvd_address(std::string_view mrl) { return has_scheme(dvd_scheme, mrl); }

bool parse_dvd_address(std::string_view mrl, disc_address& out) {
    return parse_disc_address(dvd_scheme, mrl, out);
}

std::string make_cd_address(const std::string& drive, int track) {
    return make_disc_address(cd_scheme, drive, track);
}

std::string make_cd_track_option(int track) { return "cdda-track=" + std::to_string(track < 1 ? 1 : track); }

bool is_cd_address(std::string_view mrl) { return has_scheme(cd_scheme, mrl); }

bool parse_cd_address(std::string_view mrl, disc_address& out) { return parse_disc_address(cd_scheme, mrl, out); }

}  // namespace qs
