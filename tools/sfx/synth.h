// Sound synthesis for the game's effects: small additive and filtered-noise voices, rendered
// to 16-bit mono PCM at 44.1 kHz. Everything is deterministic (fixed noise seed), so the
// committed WAV files can be made again bit for bit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lp::sfx {

constexpr int kSampleRate = 44100;
// Peak level of every effect: -3 dBFS leaves headroom when effects overlap.
constexpr double kPeak = 0.7079457843841379;
// "letter" and "coin" sound at E5, so the wheel's pitch ratios 2^(-4/12)... start the C major
// scale on C5.
constexpr double kNoteE5 = 659.2551138257398;

using Samples = std::vector<double>;

// The effect names the game's sound table expects, in a fixed order.
const std::vector<std::string>& effectNames();

// Renders one effect, faded and normalised; empty for an unknown name.
Samples synthesise(std::string_view name);

// Raised-cosine fade-in and fade-out, then scales the peak to kPeak. An all-silent buffer
// stays silent.
void finish(Samples& s, double fadeInSeconds, double fadeOutSeconds);

// The background music: a calm loop of soft pads, a low bass and sparse bell notes in C
// major. Rendered at half the effects' rate (nothing in it sounds above 9 kHz) so the loop
// stays small. Every voice wraps around the end, so the last sample leads straight into the
// first: the loop has no seam. Quiet on purpose: it peaks at kMusicPeak.
constexpr int kMusicRate = 22050;
constexpr double kMusicPeak = 0.2;      // about -14 dBFS, well under the effects
constexpr double kMusicSeconds = 19.2;  // eight chords of 2.4 s
constexpr const char* kMusicName = "music";
Samples synthesiseMusic();

// A complete RIFF/WAVE file, 16-bit signed little-endian, mono.
std::vector<std::uint8_t> encodeWav(const Samples& s, int sampleRate = kSampleRate);

// Writes encodeWav(s) to path; false with a message in error when the file cannot be written.
bool writeWav(const std::string& path, const Samples& s, std::string& error,
              int sampleRate = kSampleRate);

// The frequency in [lo, hi] Hz with the most energy (Goertzel scan with parabolic refinement).
double dominantFrequency(const Samples& s, double lo, double hi);

}  // namespace lp::sfx
