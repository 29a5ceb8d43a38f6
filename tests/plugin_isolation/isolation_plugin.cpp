// A test plug-in built with qs_add_plugin, like every real plug-in.
#include <string>

#include "base/errors.h"
#include "isolation_state.h"
#include "plugin_api.h"

QS_PLUGIN_EXPORT int bump_global() { return ++isolation_global; }

QS_PLUGIN_EXPORT int bump_inline_counter() { return ++isolation_inline_counter(); }

QS_PLUGIN_EXPORT void throw_ehttp(int status) { throw qs::ehttp{status}; }

QS_PLUGIN_EXPORT void throw_estream() { throw qs::estream("closed by peer"); }

// Replaces the record's text with a heap string allocated in this module.
QS_PLUGIN_EXPORT void replace_text(shared_record* record) {
    record->text = std::string("replaced by plug-in ") + ISOLATION_NAME + std::string(200, 'x');
}
