#pragma once
// The export contract of a plug-in library: the functions it exports are
// plain C functions under their exact lower-case names. Everything else in a
// plug-in (its copy of the core included) stays hidden.
#define QS_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
