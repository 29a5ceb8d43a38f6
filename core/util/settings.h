#pragma once
// The settings file and the other XML files of the same shape: a root element
// "Quillstream", sections as its children, keys as their children, the value
// as a key's text. Every call works on the file itself (nothing is cached), so
// a change made in one module is seen at once by every other.
//
// Values are kept byte for byte: this module turns TinyXML's white-space
// condensing off, a switch shared by the whole process, so every reader of
// these files with TinyXML sees " 1" as " 1". Files written by the system go
// through atomic_file.h (temporary file, rename, flock on "<file>.lock").
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

namespace qs {

constexpr const char* settings_file = "Quillstream.xml";
constexpr const char* settings_root = "Quillstream";

// What a file's values are. Text (settings, the weather's region) is UTF-8;
// what is not UTF-8 in such a file, as in files written on Windows, is read
// as Windows-1252 and so saved again in UTF-8, nothing lost. The bookmarks
// and the favourites hold the bytes of file names as this system wrote
// them, which are read byte for byte (and shown through printable_text).
enum class xml_values { text, name_bytes };

// The keys of the settings file that have a default, with that default.
// Keys read as element lists (Extensions, Security/AuthIP, AudioMode/CoverMask)
// have none.
struct setting_default {
    const char* section;
    const char* key;
    const char* value;
};
extern const setting_default setting_defaults[];
extern const int setting_default_count;
// The default of section/key from that table; "" for any other key.
std::string default_setting(const std::string& section, const std::string& key);

// Base address of an outside web service (Services/<key>, "http://host[:port]")
// without a trailing '/'; "" when none is set.
std::string service_base_url(const std::string& key);

// Value of section/key: the first text child of the first key element with
// text, searched through every section of that name in document order; the
// default when the file, the root, the section, the key or its text is missing,
// or when the file is not well-formed.
std::string read_setting(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& default_value,
                         xml_values values = xml_values::text);

// Sets section/key to the value and saves the file: creates the file (mode
// 0600), the section or the key as needed. A file that does not parse is
// first copied beside it ("<file>.bad-<date>", logged), then replaced by one
// holding only this key; a file that cannot be read, or a path that is not a
// file, is never replaced. The file is replaced atomically under a lock on
// "<file>.lock", so concurrent writers, in any module, never lose each
// other's keys. False, with a log line, when the value was not saved.
bool write_setting(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value);

// Keys of one section with their values, in the order they are set.
using setting_values = std::vector<std::pair<std::string, std::string>>;
// Sets several keys of one section in one save, with the rules of
// write_setting: a reader sees all of them or none.
bool write_settings(const std::string& file, const std::string& section, const setting_values& values,
                    xml_values kind = xml_values::text);

// Removes the first section of that name and saves the file, also when there
// was none, under the file's write lock. A file that does not load, or whose
// root is not "Quillstream", is left as it is. False when nothing was saved.
bool remove_setting_section(const std::string& file, const std::string& section,
                            xml_values values = xml_values::text);

// What a load of the file meets.
enum class settings_file_state { usable, missing, unreadable, malformed, not_a_file };
settings_file_state inspect_settings_file(const std::string& file);

// Deep copies of elements, owned by the list.
using setting_element_list = std::vector<std::unique_ptr<TiXmlElement>>;

// Appends a copy of every element named `element` in every section named
// `section`, in document order. Adds nothing when the file does not load or
// its root is not "Quillstream".
void read_setting_elements(const std::string& file, const std::string& section,
                           const std::string& element, setting_element_list& out,
                           xml_values values = xml_values::text);

// The text of every element named `element` in every section named
// `section`, in document order, the empty ones left out: a list setting
// (Security/AuthIP, Extensions/Video and the like).
std::vector<std::string> read_setting_list(const std::string& file, const std::string& section,
                                           const std::string& element);

// Appends a copy of every section (every element child of the root), in
// document order; adds nothing when the file does not load or its root is not
// "Quillstream".
void read_setting_sections(const std::string& file, setting_element_list& out,
                           xml_values values = xml_values::text);

// Text of an element's first child when that child is a text node, else "".
std::string element_text(const TiXmlElement& element);
// Whether the element's first child is a text node.
bool element_has_text(const TiXmlElement& element);

}  // namespace qs
