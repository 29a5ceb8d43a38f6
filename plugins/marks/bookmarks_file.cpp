/*
 * Keeps bookmarks as sections of the bookmarks settings file, each section named by its id.
 * read_bookmarks turns every section into an entry, add_bookmark draws ids until one has no stored
 * File and then writes File and Time under it, and delete_bookmark drops the section.
 */
#include "bookmarks_file.h"

#include <random>

#include "util/settings.h"

namespace qs::marks {

namespace {

std::string first_text(const TiXmlElement& bookmark, const char* name) {
    // Skips same-named children without text, so the first one that has text is answered.
    for (const TiXmlElement* e = bookmark.FirstChildElement(name); e != nullptr; e = e->NextSiblingElement(name))
        if (element_has_text(*e)) return element_text(*e);
    return "";
}

}  // namespace

std::vector<bookmark_entry> read_bookmarks() {
    setting_element_list sections;
    read_setting_sections(bookmarks_file, sections, xml_values::name_bytes);
    std::vector<bookmark_entry> out;
    out.reserve(sections.size());
    for (const auto& section : sections)
        out.push_back({section->ValueStr(), first_text(*section, "File"), first_text(*section, "Time")});
    return out;
}

std::string make_bookmark_id() {
    // One generator per thread: no lock, no shared state between requests.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> draw(0, 35);
    std::string id;
    for (int i = 0; i < 10; ++i) {
        // The shift to 1..36 gives 'b'..'z' below 26, and 'J'..'T' from 26 up: d=26 gives 'J'.
        int d = draw(generator) + 1;
        id += d < 26 ? char('a' + d) : char('0' + d);
    }
    return id;
}

std::string add_bookmark(const std::string& file, const std::string& time) {
    std::string id;
    // An id whose section lacks File text is reused.
    do {
        id = make_bookmark_id();
    } while (!read_setting(bookmarks_file, id, "File", "", xml_values::name_bytes).empty());
    if (!write_settings(bookmarks_file, id, {{"File", file}, {"Time", time}}, xml_values::name_bytes)) return "";
    return id;
}

void delete_bookmark(const std::string& id) { remove_setting_section(bookmarks_file, id, xml_values::name_bytes); }

}  // namespace qs::marks
