// Minimal bodies so callers link; the full settings file replaces them shortly.
#include "util/settings.h"

namespace qs {
std::string read_setting(const std::string&, const std::string&, const std::string&,
                         const std::string& default_value) {
    return default_value;
}
void write_setting(const std::string&, const std::string&, const std::string&, const std::string&) {}
void read_setting_elements(const std::string&, const std::string&, const std::string&,
                           setting_element_list&) {}
std::string element_text(const TiXmlElement&) { return {}; }
bool element_has_text(const TiXmlElement&) { return false; }
}  // namespace qs
