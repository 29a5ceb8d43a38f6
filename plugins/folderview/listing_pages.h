#pragma once
// The paging step of DirList: cuts a folder's entries into pages of the
// skin's size, with the "up" link at the head of a page where asked.
#include <string>

#include "base/files.h"

namespace qs::folderview {

struct page_layout {
    int page_size = 0;              // entries a page, the "up" link counted
    bool up_on_each_page = false;   // an "up" link heads every page
    bool drive_root = false;        // ... and always at a drive root, where it leads home
    std::string home_link_entry;    // the "up" entry of a drive root ("url:...")
};

struct listing_pages {
    dir_list entries;     // every page's entries, one after the other
    int last_page = 0;    // from 0
    int focus_page = -1;  // the page of the focused name, -1 when it is not listed
};

listing_pages lay_out_pages(dir_list listed, const page_layout& layout, const std::string& focus_name);

// The page shown after a move to `asked`: before the first wraps to the last,
// past the last to the first; page 0 gives way to the focused name's page.
int page_to_show(int asked, const listing_pages& pages);

}  // namespace qs::folderview
