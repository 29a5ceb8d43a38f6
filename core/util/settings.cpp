#include "util/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>

#include "util/atomic_file.h"
#include "util/log.h"
#include "util/text.h"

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

// A declaration that names another encoding would be saved again over text
// that is now UTF-8.
void declare_utf8(TiXmlDocument& document) {
    for (TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
        TiXmlDeclaration* declaration = node->ToDeclaration();
        if (declaration == nullptr) continue;
        if (*declaration->Encoding() != '\0')
            document.ReplaceChild(declaration, TiXmlDeclaration(declaration->Version(), "UTF-8",
                                                                declaration->Standalone()));
        return;
    }
}

// Loads the file as TinyXML's LoadFile does (every CR LF and lone CR read as
// LF), with the file's values as `values` says: text that is not UTF-8 is
// read as Windows-1252, since a document whose text is not UTF-8 could not
// be saved again; the bytes of file names are read one by one, where
// TinyXML's UTF-8 reading would take a byte that begins no character for
// the start of one and swallow what follows it. A folder would "open" and
// make TinyXML ask for an impossible buffer: only a regular file (or a link
// to one) is loaded.
settings_file_state load(TiXmlDocument& document, const std::string& file,
                         xml_values values = xml_values::text) {
    keep_white_space();
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? settings_file_state::missing : settings_file_state::unreadable;
    if (!S_ISREG(info.st_mode)) return settings_file_state::not_a_file;
    std::ifstream in(file, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) return settings_file_state::unreadable;
    replace_all(raw, "\r\n", "\n");
    replace_all(raw, "\r", "\n");
    std::string text = utf8_or_windows_1252(raw);
    // Each byte read as Windows-1252 takes two or three bytes in UTF-8.
    const bool utf8 = text.size() == raw.size();
    if (values == xml_values::name_bytes || utf8) {
        document.Parse(raw.c_str(), nullptr, utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY);
    } else {
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (!document.Error()) declare_utf8(document);
    }
    return document.Error() ? settings_file_state::malformed : settings_file_state::usable;
}

// Keeps a file that does not parse beside it ("<file>.bad-YYYYMMDD-HHMMSS",
// private: it may hold VLC's password) before it is replaced; false when no
// copy could be made, and the file must then stay.
bool keep_unparsable_copy(const std::string& file, const std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return false;
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string copy = file + ".bad-" + stamp + (attempt > 1 ? "-" + std::to_string(attempt) : "");
        int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        bool ok = fd >= 0 && ::write(fd, content.data(), content.size()) == ssize_t(content.size());
        ok = fd >= 0 && ::fsync(fd) == 0 && ok;
        if (fd >= 0) ::close(fd);
        if (!ok) {
            if (fd >= 0) ::unlink(copy.c_str());
            break;
        }
        write_log(log_warning, "Le fichier %s n'était pas lisible comme XML (%s) : il est conservé sous %s et remplacé",
                  file.c_str(), problem.c_str(), copy.c_str());
        return true;
    }
    write_log(log_error, "Le fichier %s n'est pas lisible comme XML (%s) et n'a pas pu être mis de côté : il n'est pas remplacé",
              file.c_str(), problem.c_str());
    return false;
}

std::string parse_problem(const TiXmlDocument& document) {
    return std::string(document.ErrorDesc()) + ", ligne " + std::to_string(document.ErrorRow());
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

// Files of this shape may hold VLC's password: owner only. The caller holds
// the file's write lock.
bool save_locked(const TiXmlDocument& document, const std::string& file) {
    return replace_file(file, 0600, [&document](std::FILE* out) { return document.SaveFile(out); });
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
    // The public CD database service; "host" or "host:port".
    {"FreeDB", "MasterHost", "gnudb.gnudb.org"},
    {"FreeDB", "GatewayHost", "gnudb.gnudb.org"},
};
const int setting_default_count = int(sizeof setting_defaults / sizeof setting_defaults[0]);

std::string default_setting(const std::string& section, const std::string& key) {
    for (const setting_default& d : setting_defaults)
        if (section == d.section && key == d.key) return d.value;
    return {};
}

std::string service_base_url(const std::string& key) {
    // No site is built in: the user names one on the settings page.
    std::string url = read_setting(settings_file, "Services", key, "");
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url.empty()) write_log(log_warning, "Adresse du service Services/%s non configurée", key.c_str());
    return url;
}

bool element_has_text(const TiXmlElement& element) {
    const TiXmlNode* first = element.FirstChild();
    return first != nullptr && first->ToText() != nullptr;
}

std::string element_text(const TiXmlElement& element) {
    return element_has_text(element) ? element.FirstChild()->ValueStr() : std::string();
}

settings_file_state inspect_settings_file(const std::string& file) {
    TiXmlDocument document;
    return load(document, file);
}

std::string read_setting(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& default_value, xml_values values) {
    TiXmlDocument document;
    if (load(document, file, values) != settings_file_state::usable) return default_value;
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
                           const std::string& element, setting_element_list& out, xml_values values) {
    TiXmlDocument document;
    if (load(document, file, values) != settings_file_state::usable) return;
    const TiXmlElement* root = settings_root_of(document);
    if (root == nullptr) return;
    for (const TiXmlElement* s = root->FirstChildElement(section); s != nullptr;
         s = s->NextSiblingElement(section))
        for (const TiXmlElement* e = s->FirstChildElement(element); e != nullptr;
             e = e->NextSiblingElement(element))
            out.push_back(std::make_unique<TiXmlElement>(*e));
}

std::vector<std::string> read_setting_list(const std::string& file, const std::string& section,
                                           const std::string& element) {
    setting_element_list elements;
    read_setting_elements(file, section, element, elements);
    std::vector<std::string> texts;
    for (const auto& e : elements) {
        std::string text = element_text(*e);
        if (!text.empty()) texts.push_back(std::move(text));
    }
    return texts;
}

void read_setting_sections(const std::string& file, setting_element_list& out, xml_values values) {
    TiXmlDocument document;
    if (load(document, file, values) != settings_file_state::usable) return;
    const TiXmlElement* root = settings_root_of(document);
    if (root == nullptr) return;
    for (const TiXmlElement* s = root->FirstChildElement(); s != nullptr; s = s->NextSiblingElement())
        out.push_back(std::make_unique<TiXmlElement>(*s));
}

bool write_setting(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) {
    return write_settings(file, section, {{key, value}});
}

bool write_settings(const std::string& file, const std::string& section, const setting_values& values,
                    xml_values kind) {
    if (values.empty()) return true;
    std::string what = section + "/" + values.front().first;
    for (size_t i = 1; i < values.size(); ++i) what += "," + values[i].first;
    // Held from the load to the rename, so no other writer's key is lost.
    file_write_lock lock(file);
    if (!lock.locked()) {
        write_log(log_error, "%s non enregistré : %s ne peut pas être verrouillé", what.c_str(), file.c_str());
        return false;
    }

    TiXmlDocument document;
    switch (load(document, file, kind)) {
    case settings_file_state::usable:
        if (document.RootElement() == nullptr) {
            // Only a declaration or comments: they stay, a root follows them.
            document.LinkEndChild(new TiXmlElement(settings_root));
        }
        break;
    case settings_file_state::malformed:
        if (!keep_unparsable_copy(file, parse_problem(document))) return false;
        [[fallthrough]];
    case settings_file_state::missing:
        document = TiXmlDocument();
        document.LinkEndChild(new TiXmlElement(settings_root));
        break;
    case settings_file_state::unreadable:
    case settings_file_state::not_a_file:
        // Not ours to throw away.
        write_log(log_error, "%s non enregistré : %s ne peut pas être lu", what.c_str(), file.c_str());
        return false;
    }
    for (const auto& [key, value] : values) set_value(*document.RootElement(), section, key, value);
    if (!save_locked(document, file)) {
        write_log(log_error, "%s non enregistré : %s n'a pas pu être écrit (%s)", what.c_str(), file.c_str(),
                  std::strerror(errno));
        return false;
    }
    return true;
}

bool remove_setting_section(const std::string& file, const std::string& section, xml_values values) {
    file_write_lock lock(file);
    if (!lock.locked()) return false;
    TiXmlDocument document;
    if (load(document, file, values) != settings_file_state::usable) return false;
    TiXmlElement* root = document.RootElement();
    if (root == nullptr || root->ValueStr() != settings_root) return false;
    if (TiXmlElement* found = root->FirstChildElement(section)) root->RemoveChild(found);
    return save_locked(document, file);
}

}  // namespace qs
