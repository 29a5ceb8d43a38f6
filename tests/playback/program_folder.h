#pragma once
// The playback tests run in a program folder of their own (the current folder)
// whose settings file configures extra extensions; tests rewrite the other
// settings through set_settings.
#include <map>
#include <string>

namespace qs::test {

// The program folder (current folder of the test process).
const std::string& program_folder();

// Rewrites Quillstream.xml: the configured extensions plus these values
// ("Section/Key" -> value).
void set_settings(const std::multimap<std::string, std::string>& values);

}  // namespace qs::test
