#pragma once
// Loading and unloading the plug-in libraries, one at a time in the whole
// program. ld.so does so anyway, under a lock of its own that
// ThreadSanitizer does not see; holding the program's loader lock (a process
// slot) across each dlopen and dlclose shows it the order, so that a library
// unloaded on one thread and loaded again at the same address on another is
// not taken for a race between its static destructors and constructors.
#include <string>

namespace qs {

// dlopen(path, RTLD_NOW | RTLD_LOCAL): the handle, or null (dlerror() then
// says why, on this thread).
void* open_library(const std::string& path);
void close_library(void* handle);

}  // namespace qs
