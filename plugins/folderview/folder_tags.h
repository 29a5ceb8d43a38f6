#pragma once
// The folder browser's content tags: SetPath, DirList, Location, PageCount
// and Favorites. One renderer per tag call; DirList reads its folder
// (folder_listing), cuts it into pages (listing_pages) and writes the page.
#include <string>

#include "base/files.h"
#include "browse_state.h"
#include "folder_listing.h"
#include "util/favorites.h"
#include "util/text.h"

namespace qs::folderview {

class folder_tag_renderer {
public:
    explicit folder_tag_renderer(std::string tag) : tag_text(std::move(tag)) {}

    // Renders the tag into `output`; a Type it does not know gives "".
    void render_folder_tag();

    std::string tag_text;
    std::string focus_name;
    // The "up" entry of a drive root: a ready link (util/favorites.h).
    std::string home_url = make_favorite_link("/skin/home.tpl");
    tag_attributes attributes;
    std::string output;

private:
    void render_set_path();
    void render_dir_list();
    void render_dir_listing(folder_listing listing);
    void render_unreadable_folder(bool drive_root);
    void render_dir_item(const dir_list& listing, size_t start, size_t count, int& index);
    void write_dir_link(std::string name, std::string link, std::string prefix, std::string suffix,
                        int& index);
    void render_favorites();
    std::string attribute(std::string_view name) const;
    std::string home_link() const;
};

// The name shortened to at most max_size characters (UTF-8 characters, never
// cut inside one), keeping its extension: "MyHolidayVideo.avi" at 10 gives
// "MyH....avi".
std::string shorten_name(const std::string& name, int max_size);

}  // namespace qs::folderview
