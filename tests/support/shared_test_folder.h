#pragma once
// Test material (media, DVDs) made once for the whole suite and kept beside
// the build, or in the temporary folder when the build cannot be written, so
// every test process shares it.
#include <functional>
#include <string>

namespace qs::test {

// The folder <base>/<name>: made on first use by make(work folder), which
// fills it or throws; another process that finished first wins. Change the
// name whenever what make() puts there changes. Throws when no folder can be
// made.
std::string shared_test_folder(const std::string& name, const std::function<void(const std::string& work)>& make);

}  // namespace qs::test
