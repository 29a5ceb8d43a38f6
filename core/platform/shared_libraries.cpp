/*
 * Opens and closes plug-in libraries under the program-wide loader lock, so in the whole program
 * only one dlopen or dlclose runs at a time.
 */
#include "platform/shared_libraries.h"

#include <dlfcn.h>

#include "platform/process_slots.h"

namespace qs {

namespace {

qs_loader_slot& loader_slot() { return QS_PROGRAM_SLOT(qs_process_loader_slot); }

}  // namespace

void* open_library(const std::string& path) {
    slot_lock hold(loader_slot().lock);
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void close_library(void* handle) {
    slot_lock hold(loader_slot().lock);
    dlclose(handle);
}

}  // namespace qs
