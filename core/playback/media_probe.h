#pragma once
// What FFmpeg finds in one media file: container, metadata and the video and
// audio streams. Building the record probes the file; destroying it closes it.
#include <string>

struct AVFormatContext;

namespace qs {

class media_probe {
public:
    explicit media_probe(const std::string& path);
    ~media_probe();
    media_probe(const media_probe&) = delete;
    media_probe& operator=(const media_probe&) = delete;

    std::string get_video_codec() const { return has_video ? video_codec : std::string(); }
    std::string get_audio_codec() const { return has_audio ? audio_codec : std::string(); }

    bool has_video = false;
    bool has_audio = false;
    AVFormatContext* format_context = nullptr;
    bool recognised = false;
    std::string container;
    std::string title;
    std::string author;
    std::string copyright;
    std::string comment;
    std::string album;
    int year = 0;
    std::string genre;
    std::string extension;
    std::string duration;  // "HH:MM:SS.t", empty when the container gives none
    std::string video_codec;
    int video_kbps = 0;
    double frame_rate = 0;
    int width = 0;
    int height = 0;
    double sample_aspect = 1;  // a picture sample's width over its height (1 when the file says none)
    std::string pixel_format;
    std::string video_pid;
    std::string video_language;
    std::string audio_codec;
    int sample_rate = 0;
    int channels = 0;
    int audio_kbps = 0;
    std::string audio_pid;
    std::string audio_language;
};

}  // namespace qs
