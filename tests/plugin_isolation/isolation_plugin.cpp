// A test plug-in built with qs_add_plugin, like every real plug-in.
#include <string>

#include "base/errors.h"
#include "isolation_state.h"
#include "plugin_api.h"
#include "util/log.h"

QS_PLUGIN_EXPORT int bump_global() { return ++isolation_global; }

QS_PLUGIN_EXPORT int bump_inline_counter() { return ++isolation_inline_counter(); }

QS_PLUGIN_EXPORT void throw_ehttp(int status) { throw qs::ehttp{status}; }

QS_PLUGIN_EXPORT void throw_estream() { throw qs::estream("closed by peer"); }

// Replaces the record's text with a heap string allocated in this module.
QS_PLUGIN_EXPORT void replace_text(shared_record* record) {
    record->text = std::string("replaced by plug-in ") + ISOLATION_NAME + std::string(200, 'x');
}

// A line through this module's copy of the log functions.
QS_PLUGIN_EXPORT void write_module_log(const char* text) { qs::write_log(qs::log_warning, "%s", text); }
