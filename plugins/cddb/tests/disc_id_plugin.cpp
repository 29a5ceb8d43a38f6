// A plug-in that links the CD database library, so that tests read discs
// through several modules' copies of it at once.
#include "cddb.h"
#include "plugin_api.h"

QS_PLUGIN_EXPORT int read_disc_id(const char* drive, unsigned* id) {
    qs::disc_id found = 0;
    if (!qs::get_disc_id(found, drive)) return 0;
    *id = found;
    return 1;
}
