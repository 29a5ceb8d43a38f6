#pragma once
// What a person would see and hear of a file or stream VLC made, measured
// with ffmpeg: the pitch of its sound, the brightness of part of a picture.
//
//   EXPECT_NEAR(tone_of(output, 4), 440, 440 * 0.03);
#include <string>

namespace qs::test {

// The frequency (Hz) of the tone in the first audio stream, from its first
// `seconds` seconds of sound (silence skipped); -1 when there is no sound.
double tone_of(const std::string& media, double seconds);

// How loud the sound above that frequency (Hz) is beside the whole sound of
// the first audio stream, in dB: a clean tone below it gives some -60, an
// encoder's broadband noise much more; 1 when there is no sound to measure.
double noise_above(const std::string& media, double hz);

// The mean brightness (0 black .. 255 white) of the rectangle x0..x1, y0..y1
// of the picture at that second; -1 when no picture could be read.
double brightness_of(const std::string& media, double at_second, int x0, int y0, int x1, int y1);

// The shape the first video stream is shown with: its display aspect ratio
// (16:9 gives 1.78); 0 when it cannot be read.
double display_aspect_of(const std::string& media);

// The shape a person sees of the bright part of the picture at that second
// (a white film inside black bars): its width over its height in samples,
// times the shape of a sample; 0 when there is none.
double bright_shape_of(const std::string& media, double at_second);

// How many streams of that type ("audio", "video", "subtitle") the media
// holds; -1 when ffprobe cannot read it.
int stream_count(const std::string& media, const std::string& type);

}  // namespace qs::test
