#pragma once
// A strict XML parser (xmllint, from Debian's libxml2-utils) reading our
// files as any other program would: TinyXML forgives what others refuse.
#include <optional>
#include <string>

#include "support/run_tool.h"

namespace qs::test {

// Whether the file is well-formed XML.
inline bool is_well_formed_xml(const std::string& file) { return run_quietly({"xmllint", "--noout", file}); }

// The string value of the XPath expression in the file, as the strict parser
// reads it; nothing when the file does not parse.
inline std::optional<std::string> strict_xml_value(const std::string& file, const std::string& xpath) {
    if (!is_well_formed_xml(file)) return std::nullopt;
    std::string value = run_for_output({"xmllint", "--xpath", "string(" + xpath + ")", file});
    if (!value.empty() && value.back() == '\n') value.pop_back();  // xmllint ends its answer with one
    return value;
}

}  // namespace qs::test
