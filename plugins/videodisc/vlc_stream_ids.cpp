#include "vlc_stream_ids.h"

#include <algorithm>
#include <map>
#include <memory>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include "dvd_disc.h"

namespace qs::videodisc {

namespace {

// Stream ids of a program stream as VLC keys them: the PES stream id, and
// for private stream 1 0xbd00 with the substream id.
constexpr int video_stream = 0xe0;
constexpr int private_stream_1 = 0xbd;

// How far into the title the first packets of its MPEG audio are looked for.
constexpr int packet_search_blocks = 1024;
constexpr int blocks_per_read = 64;

bool is_mpeg_audio_format(int format) { return format == 2 || format == 3; }

// The private-stream id of an announced audio stream VLC creates at once;
// 0 for MPEG audio (created on its first packet) and unknown codings.
int announced_audio_stream(int format, int position) {
    switch (format) {
    case 0: return 0xbd80 + position;  // AC-3
    case 4: return 0xbda0 + position;  // LPCM
    case 6: return 0xbd88 + position;  // DTS
    default: return 0;
    }
}

// Whether VLC's program-stream reader makes a stream of that id.
bool is_known_stream(int id) {
    return (id >= 0xc0 && id <= 0xef) || (id >= 0xbd20 && id <= 0xbd3f) || (id >= 0xbd80 && id <= 0xbdaf);
}

// The subpicture position the title's picture shape selects, as VLC reads it.
int subpicture_position(uint32_t control, int display_aspect) {
    if (display_aspect == 0) return (control >> 24) & 0x1f;  // 4:3
    return (control >> 16) & 0x1f;                           // wide
}

struct ifo_closer {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
struct file_closer {
    void operator()(dvd_file_t* file) const { DVDCloseFile(file); }
};
struct reader_closer {
    void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};

// VLC's ids, given in the order it creates the streams.
class id_giver {
public:
    id_giver() { ids_[video_stream] = 0; }
    int give(int stream) {
        auto [at, added] = ids_.emplace(stream, next_);
        if (added) ++next_;
        return at->second;
    }
    bool has(int stream) const { return ids_.count(stream) != 0; }
    int id_of(int stream) const {
        auto at = ids_.find(stream);
        return at == ids_.end() ? -1 : at->second;
    }

private:
    std::map<int, int> ids_;
    int next_ = 1;
};

// The stream ids of the PES packets of one 2048-byte pack, in their order.
void packet_streams(const unsigned char* pack, std::vector<int>& found) {
    const unsigned char* end = pack + DVD_VIDEO_LB_LEN;
    const unsigned char* p = pack;
    if (end - p < 14 || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xba) return;
    p += 14 + (p[13] & 7);
    while (end - p >= 6 && p[0] == 0 && p[1] == 0 && p[2] == 1) {
        const int id = p[3];
        const int length = (p[4] << 8) | p[5];
        if (id == private_stream_1 && end - p >= 9 && 9 + p[8] < end - p)
            found.push_back(0xbd00 | p[9 + p[8]]);
        else if (id >= 0xc0 && id <= 0xef)
            found.push_back(id);
        p += 6 + length;
    }
}

// Gives ids to the streams in the order their first packets come, from the
// title's first cell on, until every MPEG audio stream wanted has one.
void give_ids_by_first_packets(dvd_reader_t* reader, int title_set, uint32_t first_block,
                               const std::vector<int>& wanted, id_giver& giver) {
    auto all_found = [&] {
        return std::all_of(wanted.begin(), wanted.end(), [&](int stream) { return giver.has(stream); });
    };
    if (all_found()) return;
    std::unique_ptr<dvd_file_t, file_closer> vobs(DVDOpenFile(reader, title_set, DVD_READ_TITLE_VOBS));
    if (!vobs) return;
    std::vector<unsigned char> blocks(size_t(blocks_per_read) * DVD_VIDEO_LB_LEN);
    std::vector<int> streams;
    for (int read = 0; read < packet_search_blocks && !all_found(); read += blocks_per_read) {
        ssize_t count = DVDReadBlocks(vobs.get(), int(first_block) + read, blocks_per_read, blocks.data());
        if (count <= 0) return;
        for (ssize_t b = 0; b < count; ++b) {
            streams.clear();
            packet_streams(blocks.data() + b * DVD_VIDEO_LB_LEN, streams);
            for (int stream : streams)
                if (is_known_stream(stream)) giver.give(stream);
        }
    }
}

}  // namespace

bool read_vlc_stream_ids(const std::string& path, int title, vlc_stream_ids& ids) {
    std::unique_ptr<dvd_reader_t, reader_closer> reader(open_dvd_reader(path));
    if (!reader) return false;
    std::unique_ptr<ifo_handle_t, ifo_closer> manager(ifoOpen(reader.get(), 0));
    if (!manager || !manager->tt_srpt || title < 1 || title > manager->tt_srpt->nr_of_srpts) return false;
    const title_info_t& info = manager->tt_srpt->title[title - 1];
    std::unique_ptr<ifo_handle_t, ifo_closer> set(ifoOpen(reader.get(), info.title_set_nr));
    if (!set || !set->vtsi_mat || !set->vts_ptt_srpt || !set->vts_pgcit) return false;
    if (info.vts_ttn < 1 || info.vts_ttn > set->vts_ptt_srpt->nr_of_srpts) return false;
    const ttu_t& parts = set->vts_ptt_srpt->title[info.vts_ttn - 1];
    if (parts.nr_of_ptts < 1) return false;
    const ptt_info_t& first_part = parts.ptt[0];
    if (first_part.pgcn < 1 || first_part.pgcn > set->vts_pgcit->nr_of_pgci_srp) return false;
    const pgc_t* chain = set->vts_pgcit->pgci_srp[first_part.pgcn - 1].pgc;
    if (!chain) return false;

    const vtsi_mat_t& tables = *set->vtsi_mat;
    id_giver giver;
    ids = vlc_stream_ids{};
    // Audio: announced codings get their ids now; MPEG audio waits for its
    // packets.
    std::vector<int> audio_streams;
    std::vector<int> mpeg_streams;
    for (int i = 0; i < std::min<int>(tables.nr_of_vts_audio_streams, 8); ++i) {
        const uint16_t control = chain->audio_control[i];
        int stream = 0;
        if (control & 0x8000) {
            const int position = (control >> 8) & 7;
            const int format = tables.vts_audio_attr[i].audio_format;
            if (is_mpeg_audio_format(format)) {
                stream = 0xc0 + position;
                mpeg_streams.push_back(stream);
            } else {
                stream = announced_audio_stream(format, position);
                if (stream) giver.give(stream);
            }
        }
        audio_streams.push_back(stream);
    }
    for (int i = 0; i < std::min<int>(tables.nr_of_vts_subp_streams, 32); ++i) {
        const uint32_t control = chain->subp_control[i];
        int id = -1;
        if (control & 0x80000000u)
            id = giver.give(0xbd20 + subpicture_position(control, tables.vts_video_attr.display_aspect_ratio));
        ids.subpictures.push_back(id);
    }

    const int program = first_part.pgn;
    if (program >= 1 && program <= chain->nr_of_programs && chain->program_map && chain->cell_playback) {
        const int cell = chain->program_map[program - 1];
        if (cell >= 1 && cell <= chain->nr_of_cells)
            give_ids_by_first_packets(reader.get(), info.title_set_nr, chain->cell_playback[cell - 1].first_sector,
                                      mpeg_streams, giver);
    }
    // An MPEG stream whose packets were not met: after the others, in the
    // disc's order.
    for (int stream : mpeg_streams) giver.give(stream);
    for (int stream : audio_streams) ids.audio.push_back(stream ? giver.id_of(stream) : -1);
    return true;
}

}  // namespace qs::videodisc
