#pragma once
// What the DVD page needs of a disc, read with libdvdread from its video
// manager (VIDEO_TS.IFO): the title sets with their audio and subpicture
// streams, the provider's name, and which title set each title plays.
#include <cstdint>
#include <string>
#include <vector>

struct dvd_reader_s;

namespace qs::videodisc {

struct audio_stream {
    int lang_type = 0;      // 1: lang_code is a language
    int format = 0;         // 0 AC-3, 2 MPEG-1, 3 MPEG-2, 4 LPCM, 6 DTS
    int channels = 0;       // channel count minus one
    uint16_t lang_code = 0;
};

struct subpicture_stream {
    int type = 0;           // 1: lang_code is a language
    uint16_t lang_code = 0;
};

struct title_set {
    std::vector<audio_stream> audio;            // at most 8
    std::vector<subpicture_stream> subpictures; // at most 32
};

struct dvd_disc {
    std::string provider;                // up to 32 bytes, "" when absent
    std::vector<title_set> title_sets;   // title set n is entry n - 1
    std::vector<int> title_set_of_title; // title t (from 1) plays entry t - 1
};

// Table sizes of a title set's streams; a damaged disc may claim more.
constexpr int max_audio_streams = 8;
constexpr int max_subpicture_streams = 32;

// Reads the disc at path (a VIDEO_TS folder, the folder holding one, an image
// or a device). False when libdvdread cannot open it, or its video manager
// has no title-set attribute table or no title set. libdvdread's messages go
// to the log, never to standard output.
bool read_dvd_disc(const std::string& path, dvd_disc& disc);

// libdvdread's reader of the disc at path, its errors sent to the log; null
// when it cannot be opened. Closed with DVDClose.
dvd_reader_s* open_dvd_reader(const std::string& path);

// The title VLC plays for a title set: the first title of that set, the
// title set's own number when no title names it.
int first_title_of_title_set(const dvd_disc& disc, int title_set);

}  // namespace qs::videodisc
