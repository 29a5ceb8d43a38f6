#include "support/media_measures.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "support/run_tool.h"

namespace qs::test {

namespace {

constexpr int sample_rate = 48000;
// Quieter samples than this are near a zero crossing or silence.
constexpr int loud = 2000;

// "a:b" as a number; 0 when it is not one.
double ratio(const std::string& text) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) return 0;
    double a = std::atof(text.substr(0, colon).c_str()), b = std::atof(text.substr(colon + 1).c_str());
    return a > 0 && b > 0 ? a / b : 0;
}

// width, sample aspect ratio and display aspect ratio of the first video
// stream, as ffprobe writes them.
std::vector<std::string> video_fields(const std::string& media) {
    std::string text = run_for_output({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                       "stream=width,height,sample_aspect_ratio,display_aspect_ratio", "-of",
                                       "csv=p=0", media});
    std::vector<std::string> fields;
    std::istringstream line(text.substr(0, text.find('\n')));
    for (std::string field; std::getline(line, field, ',');) fields.push_back(field);
    return fields;
}

// The picture at that second in shades of grey, a row of `width` bytes after
// another; "" when none could be read.
std::string grey_picture(const std::string& media, double at_second) {
    return run_for_output({"timeout", "30", "ffmpeg", "-nostdin", "-v", "error", "-ss", std::to_string(at_second),
                           "-i", media, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
}

}  // namespace

double tone_of(const std::string& media, double seconds) {
    // A live stream is read only as long as asked, and never for ever.
    std::string samples = run_for_output({"timeout", "30", "ffmpeg", "-nostdin", "-v", "error", "-i", media, "-t",
                                          std::to_string(seconds), "-map", "0:a:0", "-ac", "1", "-ar",
                                          std::to_string(sample_rate), "-f", "s16le", "-"});
    const size_t count = samples.size() / 2;
    auto sample = [&](size_t i) {
        return int16_t(uint16_t(uint8_t(samples[2 * i])) | uint16_t(uint8_t(samples[2 * i + 1])) << 8);
    };
    // Sign changes between loud samples: two per period.
    long first = -1, last = -1, changes = 0;
    int sign = 0;
    for (size_t i = 0; i < count; ++i) {
        int value = sample(i);
        if (std::abs(value) < loud) continue;
        int now = value > 0 ? 1 : -1;
        if (first < 0) first = long(i);
        if (sign != 0 && now != sign) {
            ++changes;
            last = long(i);
        }
        sign = now;
    }
    if (changes < 2) return -1;
    return double(changes) / 2 / (double(last - first) / sample_rate);
}

namespace {

// The RMS level (dB) of the first audio stream, mixed down to one channel,
// through the filters given before the measure; 1 when it cannot be read.
double rms_level(const std::string& media, const std::string& filters) {
    constexpr std::string_view key = "lavfi.astats.Overall.RMS_level=";
    const std::string text = run_for_output(
        {"timeout", "30", "ffmpeg", "-nostdin", "-v", "error", "-i", media, "-map", "0:a:0", "-ac", "1", "-af",
         filters + "astats=metadata=1:reset=0,ametadata=print:key=" + std::string(key.substr(0, key.size() - 1)) +
             ":file=-",
         "-f", "null", "-"});
    const size_t last = text.rfind(key);
    if (last == std::string::npos) return 1;
    return std::atof(text.c_str() + last + key.size());
}

}  // namespace

double noise_above(const std::string& media, double hz) {
    // Five high-pass filters of 12 dB an octave: a tone an octave below is
    // some 60 dB down.
    std::string high_pass;
    for (int i = 0; i < 5; ++i) high_pass += "highpass=f=" + std::to_string(int(hz)) + ",";
    const double whole = rms_level(media, ""), above = rms_level(media, high_pass);
    return whole > 0 || above > 0 ? 1 : above - whole;
}

double display_aspect_of(const std::string& media) {
    std::vector<std::string> fields = video_fields(media);
    return fields.size() >= 4 ? ratio(fields[3]) : 0;
}

double bright_shape_of(const std::string& media, double at_second) {
    std::vector<std::string> fields = video_fields(media);
    if (fields.size() < 4) return 0;
    const int width = std::atoi(fields[0].c_str()), height = std::atoi(fields[1].c_str());
    double sample = ratio(fields[2]);
    if (sample == 0) sample = 1;
    std::string picture = grey_picture(media, at_second);
    if (width <= 0 || height <= 0 || picture.size() < size_t(width) * size_t(height)) return 0;
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (uint8_t(picture[size_t(y) * size_t(width) + size_t(x)]) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return 0;
    return double(right - left + 1) * sample / double(bottom - top + 1);
}

double brightness_of(const std::string& media, double at_second, int x0, int y0, int x1, int y1) {
    std::vector<std::string> fields = video_fields(media);
    const int width = fields.empty() ? 0 : std::atoi(fields[0].c_str());
    if (width <= 0) return -1;
    std::string picture = grey_picture(media, at_second);
    if (picture.size() < size_t(width) * size_t(y1)) return -1;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += uint8_t(picture[size_t(y) * size_t(width) + size_t(x)]);
    return sum / double((x1 - x0) * (y1 - y0));
}

int stream_count(const std::string& media, const std::string& type) {
    std::string types = run_for_output(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", media});
    if (types.empty()) return -1;
    int count = 0;
    std::istringstream lines(types);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(type, 0) == 0) ++count;
    return count;
}

}  // namespace qs::test
