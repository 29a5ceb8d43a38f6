/*
 * Reads and writes the favourites XML file and judges favourite paths and links. The loaders get
 * Favorite elements through read_setting_elements and read their Title, Path and Image attributes.
 * The writer builds a new document with one Favorites section under settings_root and hands it to
 * replace_file. save_favorites and change_favorites take a file_write_lock first;
 * write_favorites_file assumes the caller already holds it. Failures are reported as French text
 * through the optional why pointer.
 */
#include "util/favorites.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "util/atomic_file.h"
#include "util/local_path.h"
#include "util/settings.h"
#include "util/text.h"

namespace qs {

namespace {

// TinyXML's std::string overload returns null for a missing attribute, which is how the loaders
// tell "absent" from "empty".
const std::string* attribute(const TiXmlElement& element, const char* name) {
    return element.Attribute(std::string(name));
}

std::string attribute_or_empty(const TiXmlElement& element, const char* name) {
    const std::string* value = attribute(element, name);
    return value ? *value : std::string();
}

// A null why is allowed, so callers that need no message pass nullptr.
void tell(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
}

// The caller holds the file's write lock.
bool write_favorites_file(const favorite_list& list, const std::string& file, std::string* why) {
    // This check comes before anything is built or written, so an unstorable entry leaves the file
    // untouched, and the message names that entry's title.
    auto unstorable = std::find_if_not(list.begin(), list.end(), can_store_favorite);
    if (unstorable != list.end()) {
        tell(why, "le favori « " + printable_text(unstorable->title) + " » " + unstorable_favorite_text);
        return false;
    }
    TiXmlDocument document;
    // The elements are created with new and passed to LinkEndChild, which gives them to their
    // parent; the document deletes them all when it goes out of scope.
    auto* root = new TiXmlElement(settings_root);
    auto* section = new TiXmlElement("Favorites");
    for (const auto& entry : list) {
        auto* favorite = new TiXmlElement("Favorite");
        favorite->SetAttribute(std::string("Title"), entry.title);
        favorite->SetAttribute(std::string("Path"), entry.path);
        favorite->SetAttribute(std::string("Image"), entry.image);
        section->LinkEndChild(favorite);
    }
    root->LinkEndChild(section);
    document.LinkEndChild(root);
    // replace_file puts errno back after its cleanup, so strerror reports the step that failed.
    if (replace_file(file, 0644, [&document](std::FILE* out) { return document.SaveFile(out); })) return true;
    tell(why, printable_text(file) + " n'a pas pu être écrit (" + std::strerror(errno) + ")");
    return false;
}

// Taken for a whole change; false, with why, when the lock file cannot be had.
bool locked(const file_write_lock& lock, const std::string& file, std::string* why) {
    if (lock.locked()) return true;
    // errno is the value the lock's constructor left behind.
    tell(why, printable_text(lock_file_path(file)) + " ne peut pas être ouvert (" + std::strerror(errno) + ")");
    return false;
}

}  // namespace

bool is_favorite_link(std::string_view path) {
    // substr clamps, so a path shorter than the marker just compares unequal; for example "url" is
    // not "url:".
    return path.substr(0, favorite_link_marker.size()) == favorite_link_marker;
}

std::string favorite_link(std::string_view path) {
    return is_favorite_link(path) ? std::string(path.substr(favorite_link_marker.size())) : std::string();
}

std::string make_favorite_link(std::string_view link) { return std::string(favorite_link_marker).append(link); }

bool favorite_stays_on_this_server(std::string_view path) {
    return !is_favorite_link(path) || is_local_path(path.substr(favorite_link_marker.size()));
}

namespace {

bool has_no_unkept_control(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

}  // namespace

bool can_store_favorite(const favorite_entry& entry) {
    return has_no_unkept_control(entry.title) && has_no_unkept_control(entry.path) &&
           has_no_unkept_control(entry.image);
}

void load_favorites(favorite_list& list, const std::string& file) {
    setting_element_list elements;
    read_setting_elements(file, "Favorites", "Favorite", elements, xml_values::name_bytes);
    for (const auto& element : elements) {
        const std::string* path = attribute(*element, "Path");
        // Entries with no path or an empty path are dropped; the title falls back to the path.
        if (path == nullptr || path->empty()) continue;
        const std::string* title = attribute(*element, "Title");
        list.push_back({title ? *title : *path, *path, attribute_or_empty(*element, "Image")});
    }
}

void load_favorites_as_written(favorite_list& list, const std::string& file) {
    setting_element_list elements;
    read_setting_elements(file, "Favorites", "Favorite", elements, xml_values::name_bytes);
    // Unlike load_favorites, nothing is dropped here, so a rewrite from this list keeps entries
    // that have no path.
    for (const auto& element : elements)
        list.push_back({attribute_or_empty(*element, "Title"), attribute_or_empty(*element, "Path"),
                        attribute_or_empty(*element, "Image")});
}

bool save_favorites(const favorite_list& list, const std::string& file, std::string* why) {
    file_write_lock lock(file);
    // Because of the short-circuit, the file is written only when the lock was obtained.
    return locked(lock, file, why) && write_favorites_file(list, file, why);
}

bool change_favorites(const std::function<void(favorite_list&)>& change, const std::string& file,
                      std::string* why) {
    file_write_lock lock(file);
    if (!locked(lock, file, why)) return false;
    favorite_list list;
    // The load runs under the lock, so no other writer can change the file between this load and
    // the save; a missing file hands change an empty list.
    load_favorites(list, file);
    change(list);
    return write_favorites_file(list, file, why);
}

}  // namespace qs
