#include "util/favorites.h"

#include <tinyxml.h>

#include "util/atomic_file.h"
#include "util/settings.h"

namespace qs {

void load_favorites(favorite_list& list, const std::string& file) {
    setting_element_list elements;
    read_setting_elements(file, "Favorites", "Favorite", elements);
    for (const auto& element : elements) {
        const std::string* path = element->Attribute(std::string("Path"));
        if (path == nullptr || path->empty()) continue;
        const std::string* title = element->Attribute(std::string("Title"));
        const std::string* image = element->Attribute(std::string("Image"));
        list.push_back({title ? *title : *path, *path, image ? *image : std::string()});
    }
}

void save_favorites(const favorite_list& list, const std::string& file) {
    TiXmlDocument document;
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

    file_write_lock lock(file);
    if (!lock.locked()) return;
    replace_file(file, 0644, [&document](std::FILE* out) { return document.SaveFile(out); });
}

}  // namespace qs
