#pragma once
// The bookmarks file "bookmarks.xml" in the program folder, of the settings
// file's shape: one section per bookmark, named by its id, holding File (the
// media as VLC names it) and Time (whole seconds):
//   <Quillstream><kQbzJxTcdw><File>/films/a.avi</File><Time>754</Time></kQbzJxTcdw>...
// Every change is saved atomically under the file's lock.
#include <string>
#include <vector>

namespace qs::marks {

constexpr const char* bookmarks_file = "bookmarks.xml";

struct bookmark_entry {
    std::string id;
    std::string file;  // "" when the bookmark has no File text
    std::string time;  // "" when it has no Time text
};

// The bookmarks in file order; none when the file does not load or its root
// is not "Quillstream".
std::vector<bookmark_entry> read_bookmarks();

// Ten characters, each one of 'b' to 'z' or 'J' to 'T', drawn at random;
// safe from any thread. Every id is a valid XML element name.
std::string make_bookmark_id();

// Stores the bookmark under an id no bookmark with a File uses; answers the
// id, or "" when the file could not be written.
std::string add_bookmark(const std::string& file, const std::string& time);

// Removes the bookmark of that id (nothing when there is none); a file that
// does not load is left as it is.
void delete_bookmark(const std::string& id);

}  // namespace qs::marks
