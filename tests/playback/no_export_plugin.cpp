// A library at the folder browser's path that lacks its export.
#include "plugin_api.h"

QS_PLUGIN_EXPORT int get_sdk_version() { return 1; }
