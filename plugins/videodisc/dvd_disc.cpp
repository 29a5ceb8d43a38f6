#include "dvd_disc.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include "base/paths.h"
#include "util/log.h"

namespace qs::videodisc {

namespace {

// libdvdread's errors become warning lines of our log, on one line each;
// its notices (such as the missing CSS library on every open) are dropped,
// and so is what it says of every folder.
void log_dvdread_message(void*, dvd_logger_level_t level, const char* format, va_list arguments) {
    if (level != DVD_LOGGER_LEVEL_ERROR) return;
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    // Said of every folder not on a disc drive: it only looks for a device to
    // decrypt from.
    if (std::strncmp(message, "Couldn't find device name", 25) == 0) return;
    for (char* c = message; *c; ++c)
        if (*c == '\r' || *c == '\n') *c = ' ';
    write_log(log_warning, "DVD: %s", message);
}

const dvd_logger_cb dvdread_logger = {log_dvdread_message};

title_set read_title_set(const vts_attributes_t& attributes) {
    title_set set;
    // A damaged table may claim more streams than its arrays hold.
    int audio_count = std::min<int>(attributes.nr_of_vtstt_audio_streams, max_audio_streams);
    for (int i = 0; i < audio_count; ++i) {
        const audio_attr_t& a = attributes.vtstt_audio_attr[i];
        set.audio.push_back({a.lang_type, a.audio_format, a.channels, a.lang_code});
    }
    int subpicture_count = std::min<int>(attributes.nr_of_vtstt_subp_streams, max_subpicture_streams);
    for (int i = 0; i < subpicture_count; ++i) {
        const subp_attr_t& s = attributes.vtstt_subp_attr[i];
        set.subpictures.push_back({s.type, s.lang_code});
    }
    return set;
}

}  // namespace

dvd_reader_t* open_dvd_reader(const std::string& path) {
    // libdvdread prints the error of a path it cannot examine itself.
    if (classify_path(path) == path_missing) return nullptr;
    return DVDOpen2(nullptr, &dvdread_logger, path.c_str());
}

bool read_dvd_disc(const std::string& path, dvd_disc& disc) {
    dvd_reader_t* reader = open_dvd_reader(path);
    if (!reader) return false;
    ifo_handle_t* manager = ifoOpen(reader, 0);
    bool readable = manager && manager->vts_atrt && manager->vts_atrt->nr_of_vtss > 0;
    if (readable) {
        disc = dvd_disc{};
        if (manager->vmgi_mat) {
            const char* id = manager->vmgi_mat->provider_identifier;
            disc.provider.assign(id, strnlen(id, sizeof manager->vmgi_mat->provider_identifier));
        }
        for (int i = 0; i < manager->vts_atrt->nr_of_vtss; ++i)
            disc.title_sets.push_back(read_title_set(manager->vts_atrt->vts[i]));
        if (manager->tt_srpt)
            for (int t = 0; t < manager->tt_srpt->nr_of_srpts; ++t)
                disc.title_set_of_title.push_back(manager->tt_srpt->title[t].title_set_nr);
    }
    if (manager) ifoClose(manager);
    DVDClose(reader);
    return readable;
}

int first_title_of_title_set(const dvd_disc& disc, int title_set) {
    const auto& titles = disc.title_set_of_title;
    auto found = std::find(titles.begin(), titles.end(), title_set);
    return found == titles.end() ? title_set : int(found - titles.begin()) + 1;
}

}  // namespace qs::videodisc
