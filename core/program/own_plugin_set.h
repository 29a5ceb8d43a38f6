#pragma once
// The plug-in libraries that load the whole plug-in set into their own copy
// of the core (the folder browser, the status, bookmarks and favourites
// editor plug-ins) call these from get_sdk_version and on_unload_plugin. The
// flag lives in the core, so each library has its own.
namespace qs {

// Loads the set, with the program's built-in pages, into this module's table
// on the first call; the flag is set before the scan, so a library that the
// scan reaches again (this one, or another self-loading one reaching this)
// answers at once. Returns 1, the plug-in interface version.
int load_own_plugin_set();
// Unloads that set again when it is loaded; the flag is cleared first.
void unload_own_plugin_set();

}  // namespace qs
