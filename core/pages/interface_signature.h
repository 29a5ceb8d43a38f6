#pragma once
// The interface signature. The program and each plug-in share C++ objects
// (the request, its streams, the process slots) whose layout and virtual
// functions are the real interface between them, and a plug-in calls into
// its own copy of the core on the program's objects. So both carry one
// signature of that interface: the digest of every core header as it was
// built, the sizes of the shared types and the compiler's ABI. The loader
// refuses a plug-in whose signature differs from the program's (a plug-in
// left from another build): it would corrupt memory.
#include <cstdint>

namespace qs {

// This module's signature, as its copy of the core was built.
uint64_t interface_signature();

}  // namespace qs
