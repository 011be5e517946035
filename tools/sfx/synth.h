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

// The background music: calm loops of soft pads, a low bass and sparse bell notes, one per
// group of chapters, so half an hour of play does not hear one loop ninety times. Rendered at
// half the effects' rate (nothing in them sounds above 9 kHz), the rate the game's mixer runs
// at. Every voice wraps around the end, so the last sample leads straight into the first: a
// loop has no seam. Quiet on purpose: each peaks at kMusicPeak.
constexpr int kMusicRate = 22050;
constexpr double kMusicPeak = 0.2;  // about -14 dBFS, well under the effects
// The loops' names, in the order the chapters take them.
const std::vector<std::string>& musicNames();
// Renders one loop; empty for an unknown name.
Samples synthesiseMusic(std::string_view name);
// Length of a loop in seconds (0 for an unknown name).
double musicSeconds(std::string_view name);

// A complete RIFF/WAVE file, 16-bit signed little-endian, mono.
std::vector<std::uint8_t> encodeWav(const Samples& s, int sampleRate = kSampleRate);

// Writes encodeWav(s) to path; false with a message in error when the file cannot be written.
bool writeWav(const std::string& path, const Samples& s, std::string& error,
              int sampleRate = kSampleRate);

// An Ogg Vorbis file (mono, VBR at `quality` from -0.1 to 1), the same bytes on every run: the
// stream serial is fixed and nothing in it depends on the time or the machine.
std::vector<std::uint8_t> encodeOgg(const Samples& s, int sampleRate, float quality);
// Vorbis quality of the effects and of the music: transparent for these soft sounds.
constexpr float kEffectQuality = 0.3f;
constexpr float kMusicQuality = 0.2f;

// Writes `bytes` to path; false with a message in error when the file cannot be written.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

// How a looping or a one-shot sound meets silence and itself: the steps a player would hear
// as clicks. All steps are absolute sample differences on a -1..1 scale.
struct Seams {
    double first = 0;    // |first sample|: the step from silence when it starts
    double last = 0;     // |last sample|: the step into silence when it ends
    double loop = 0;     // |first - last|: the step where a loop wraps
    double typical = 0;  // the 99.9th percentile of the steps inside the sound
    double largest = 0;  // the largest step inside the sound
};
Seams measureSeams(const Samples& s);

// The frequency in [lo, hi] Hz with the most energy (Goertzel scan with parabolic refinement).
double dominantFrequency(const Samples& s, double lo, double hi);

}  // namespace lp::sfx
