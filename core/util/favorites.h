#pragma once
// The user's favourites: titled links to folders, files and pages of this
// server, kept in "Favorites.xml" in the program folder:
//   <Quillstream><Favorites><Favorite Title=".." Path=".." Image=".."/>...
// Every reader loads the file anew; every writer replaces it whole.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

constexpr const char* favorites_file = "Favorites.xml";

struct favorite_entry {
    std::string title;
    // A folder or file path ('\' or '/' as stored), or "url:" + a link of
    // this server.
    std::string path;
    std::string image;  // picture shown beside the title; may be empty

    bool operator==(const favorite_entry&) const = default;
};

using favorite_list = std::vector<favorite_entry>;

// A favourite's path that begins with this marker is a ready link, the text
// after it ("url:/skin/home.tpl" leads to /skin/home.tpl): favourites of
// plug-in pages use it, and so does the folder browser's home link. Every
// reader strips the marker.
constexpr std::string_view favorite_link_marker = "url:";
// Whether the path is a ready link.
bool is_favorite_link(std::string_view path);
// The link of a ready link; "" for any other path.
std::string favorite_link(std::string_view path);
// The ready link of a link: the marker followed by the link.
std::string make_favorite_link(std::string_view link);
// Whether a favourite may be stored and offered to the box: a folder or file
// path, or a ready link that stays on this server (is_local_path). The file
// may have been edited by hand, or from the box, to lead elsewhere.
bool favorite_stays_on_this_server(std::string_view path);

// Whether the file can keep the favourite exactly as it is. A path keeps its
// bytes, as the file system has them (a folder named in an 8-bit code page
// included), and so do the title and the picture made from it; of the
// control characters the file keeps only tab, line feed and carriage return
// (a NUL would cut a path short).
bool can_store_favorite(const favorite_entry& entry);
// What the user is told of a favourite the file cannot keep.
constexpr const char* unstorable_favorite_text =
    "contient un caractère nul ou un caractère de contrôle : le fichier des favoris ne peut pas le garder tel "
    "quel.";

// Appends the favourites of the file, in file order (every Favorites section
// counts), their values byte for byte. A Favorite without Path, or with an
// empty one, is left out; one without Title takes its path as title. A
// missing, unreadable or foreign file adds nothing.
void load_favorites(favorite_list& list, const std::string& file = favorites_file);

// Appends every Favorite of the file as written, a missing attribute read as
// "": the favourites editor keeps the entries the pages leave out.
void load_favorites_as_written(favorite_list& list, const std::string& file = favorites_file);

// Replaces the file with the list (one Favorites section), atomically and
// under the file's write lock, so a reader never sees half a file. False when
// it could not, or when an entry cannot be stored: the old file then stays as
// it was, and `why` (when given) says why, as the user is told.
bool save_favorites(const favorite_list& list, const std::string& file = favorites_file,
                    std::string* why = nullptr);

// Loads the list, lets `change` edit it and saves the result, holding the
// file's write lock from the load to the save, so two changes at once (two
// boxes, the box and the PC) never lose one of them. The file is written even
// when nothing changed. False, with `why` as save_favorites gives it, when it
// could not be locked or written, or when the changed list holds an entry
// that cannot be stored.
bool change_favorites(const std::function<void(favorite_list&)>& change,
                      const std::string& file = favorites_file, std::string* why = nullptr);

}  // namespace qs
