#include "support/media_measures.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "support/run_tool.h"

namespace qs::test {

namespace {

constexpr int sample_rate = 48000;
// Quieter samples than this are near a zero crossing or silence.
constexpr int loud = 2000;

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

double brightness_of(const std::string& media, double at_second, int x0, int y0, int x1, int y1) {
    std::string size = run_for_output({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                       "stream=width", "-of", "csv=p=0", media});
    const int width = std::atoi(size.c_str());
    if (width <= 0) return -1;
    std::string picture = run_for_output({"timeout", "30", "ffmpeg", "-nostdin", "-v", "error", "-ss",
                                          std::to_string(at_second), "-i", media, "-frames:v", "1", "-f", "rawvideo",
                                          "-pix_fmt", "gray", "-"});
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
