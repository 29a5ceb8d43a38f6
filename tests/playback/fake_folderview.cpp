// Stands in for the folder browser library: counts the calls of its
// numbered-link clearing export.
#include "plugin_api.h"

namespace {
int clear_calls = 0;
}

QS_PLUGIN_EXPORT void do_clear_num_keys() { ++clear_calls; }
QS_PLUGIN_EXPORT int fake_clear_calls() { return clear_calls; }
