#include "util/settings.h"

#include <unistd.h>

#include <mutex>

#include "util/atomic_file.h"

namespace qs {

namespace {

// Values are bytes kept as written: " 1" is not "1". TinyXML's switch is one
// for the whole process, and every user of these files wants it off.
void keep_white_space() {
    static std::once_flag once;
    std::call_once(once, [] { TiXmlBase::SetCondenseWhiteSpace(false); });
}
// Set at load too, so that code reading other files with TinyXML sees the
// same rule whether or not a setting was read first.
const bool white_space_kept = (keep_white_space(), true);

bool load(TiXmlDocument& document, const std::string& file) {
    keep_white_space();
    return document.LoadFile(file, TIXML_ENCODING_UTF8);
}

// The root element of a loaded settings document, or null when it has
// another name.
const TiXmlElement* settings_root_of(const TiXmlDocument& document) {
    const TiXmlElement* root = document.RootElement();
    return root != nullptr && root->ValueStr() == settings_root ? root : nullptr;
}

TiXmlElement* new_key(const std::string& key, const std::string& value) {
    auto* element = new TiXmlElement(key);
    element->LinkEndChild(new TiXmlText(value));
    return element;
}

TiXmlElement* new_section(const std::string& section, const std::string& key, const std::string& value) {
    auto* element = new TiXmlElement(section);
    element->LinkEndChild(new_key(key, value));
    return element;
}

void set_value(TiXmlElement& root, const std::string& section, const std::string& key,
               const std::string& value) {
    TiXmlElement* section_element = root.FirstChildElement(section);
    if (section_element == nullptr) {
        root.LinkEndChild(new_section(section, key, value));
        return;
    }
    TiXmlElement* key_element = section_element->FirstChildElement(key);
    if (key_element == nullptr) {
        section_element->LinkEndChild(new_key(key, value));
        return;
    }
    TiXmlNode* first = key_element->FirstChild();
    if (first != nullptr && first->ToText() != nullptr) {
        first->SetValue(value);
    } else {
        key_element->Clear();
        key_element->LinkEndChild(new TiXmlText(value));
    }
}

}  // namespace

const setting_default setting_defaults[] = {
    {"Settings", "StartVLCOnStart", "0"},
    {"Settings", "CloseVLCOnQuit", "1"},
    {"Settings", "ReuseVLC", "1"},
    {"Settings", "OpticalOutput", "0"},
    {"Settings", "ConfirmShutdown", "1"},
    {"VLC", "Path", "/usr/bin/vlc"},
    {"VLC", "Options", ""},
    {"VLC", "Visible", "1"},
    {"VLC", "WindowName", "VLC media player"},
    {"VLC", "SmartPlaylists", "1"},
    {"VLC", "VideoBitrate", "4800"},
    {"VLC", "AudioBitrate", "256"},
    {"VLC", "ImageBitrate", "4800"},
    {"VLC", "ImageWidth", "720"},
    {"VLC", "ImageHeight", "576"},
    {"VLC", "VideoFlags", ""},
    {"VLC", "AudioFlags", ""},
    {"VLC", "ImageFlags", ""},
    {"VLC", "Loop", "1"},
    {"Images", "Deinterlace", "1"},
    {"Images", "SlideshowDelay", "3"},
    {"Appearance", "Skin", "default"},
    {"Appearance", "Background", "1"},
    {"Appearance", "RefreshStatus", "0"},
    {"Playlists", "AutoVideoMode", "1"},
    {"Playlists", "AutoAudioMode", "1"},
    {"Playlists", "AutoImageMode", "1"},
    {"AudioMode", "ShowAlbumCover", "1"},
    {"DVD", "Language", "Français"},
    {"DVD", "Subtitles", "Aucun"},
    {"DVD", "VTS", "1"},
    {"FreeDB", "Log", "0"},
    {"FreeDB", "LocalCache", "1"},
};
const int setting_default_count = int(sizeof setting_defaults / sizeof setting_defaults[0]);

std::string default_setting(const std::string& section, const std::string& key) {
    for (const setting_default& d : setting_defaults)
        if (section == d.section && key == d.key) return d.value;
    return {};
}

bool element_has_text(const TiXmlElement& element) {
    const TiXmlNode* first = element.FirstChild();
    return first != nullptr && first->ToText() != nullptr;
}

std::string element_text(const TiXmlElement& element) {
    return element_has_text(element) ? element.FirstChild()->ValueStr() : std::string();
}

std::string read_setting(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& default_value) {
    TiXmlDocument document;
    if (!load(document, file)) return default_value;
    const TiXmlElement* root = settings_root_of(document);
    if (root == nullptr) return default_value;
    for (const TiXmlElement* s = root->FirstChildElement(section); s != nullptr;
         s = s->NextSiblingElement(section))
        for (const TiXmlElement* k = s->FirstChildElement(key); k != nullptr;
             k = k->NextSiblingElement(key))
            if (element_has_text(*k)) return element_text(*k);
    return default_value;
}

void read_setting_elements(const std::string& file, const std::string& section,
                           const std::string& element, setting_element_list& out) {
    TiXmlDocument document;
    if (!load(document, file)) return;
    const TiXmlElement* root = settings_root_of(document);
    if (root == nullptr) return;
    for (const TiXmlElement* s = root->FirstChildElement(section); s != nullptr;
         s = s->NextSiblingElement(section))
        for (const TiXmlElement* e = s->FirstChildElement(element); e != nullptr;
             e = e->NextSiblingElement(element))
            out.push_back(std::make_unique<TiXmlElement>(*e));
}

void write_setting(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) {
    // Held from the load to the rename, so no other writer's key is lost.
    file_write_lock lock(file);
    if (!lock.locked()) return;

    TiXmlDocument document;
    if (!load(document, file)) {
        // A file that exists but cannot be read is not ours to throw away.
        if (document.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE &&
            ::access(file.c_str(), F_OK) == 0)
            return;
        document = TiXmlDocument();
        auto* root = new TiXmlElement(settings_root);
        root->LinkEndChild(new_section(section, key, value));
        document.LinkEndChild(root);
    } else if (TiXmlElement* root = document.RootElement()) {
        set_value(*root, section, key, value);
    } else {
        // Only a declaration or comments: they stay, a root follows them.
        auto* new_root = new TiXmlElement(settings_root);
        new_root->LinkEndChild(new_section(section, key, value));
        document.LinkEndChild(new_root);
    }
    // The settings hold VLC's password: owner only.
    replace_file(file, 0600, [&document](std::FILE* out) { return document.SaveFile(out); });
}

}  // namespace qs
