#include "synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace lp::sfx {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::size_t samplesFor(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

// Small LCG with a fixed seed: the noise must be the same on every machine.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : _state(seed) {}
    double next() {
        _state = _state * 1664525u + 1013904223u;
        return static_cast<double>(_state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }

  private:
    std::uint32_t _state;
};

struct Partial {
    double ratio;  // frequency relative to the fundamental
    double gain;
    double decay;  // seconds for the amplitude to fall by 1/e
};

// A struck tone: partials with their own exponential decays and a soft few-millisecond
// attack, mixed into s starting at t0.
void strike(Samples& s, double t0, double freq, double gain, const std::vector<Partial>& partials,
            double attack = 0.004) {
    const std::size_t start = samplesFor(t0);
    for (std::size_t i = start; i < s.size(); ++i) {
        const double t = static_cast<double>(i - start) / kSampleRate;
        const double a = 1.0 - std::exp(-t / attack);
        double v = 0.0;
        for (const Partial& p : partials) {
            const double f = freq * p.ratio;
            if (f >= kSampleRate / 2.0) continue;
            v += p.gain * std::exp(-t / p.decay) * std::sin(kTwoPi * f * t);
        }
        s[i] += gain * a * v;
    }
}

// Marimba-like bar: strong fundamental, the tuned 4th and 10th partials fading fast.
std::vector<Partial> marimba(double decay) {
    return {{1.0, 1.0, decay}, {4.0, 0.22, decay * 0.25}, {10.0, 0.05, decay * 0.1}};
}

// Soft bell: mostly harmonic so the pitch reads clearly, with one slightly stretched partial.
std::vector<Partial> bell(double decay) {
    return {{1.0, 1.0, decay},
            {2.0, 0.42, decay * 0.6},
            {3.0, 0.18, decay * 0.4},
            {4.07, 0.10, decay * 0.25},
            {6.0, 0.04, decay * 0.15}};
}

double semitones(double base, double n) {
    return base * std::pow(2.0, n / 12.0);
}

// Chamberlin state-variable filter, band-pass output; stable for cutoffs well below fs/6.
struct BandPass {
    double low = 0.0, band = 0.0;
    double step(double x, double cutoff, double q) {
        const double f = 2.0 * std::sin(std::numbers::pi * cutoff / kSampleRate);
        low += f * band;
        const double high = x - low - band / q;
        band += f * high;
        return band;
    }
};

// Filtered-noise whoosh: the band centre glides from f0 to f1 while the level swells and
// fades (sin^2 shape peaking at `peakAt` of the length).
void whoosh(Samples& s, double t0, double length, double f0, double f1, double gain,
            std::uint32_t seed, double peakAt = 0.4) {
    Noise noise(seed);
    // Two band-pass stages and a one-pole low-pass keep the hiss out: a soft air sound.
    BandPass bp1, bp2;
    double lp = 0.0;
    const double lpCoef = 1.0 - std::exp(-kTwoPi * 3500.0 / kSampleRate);
    const std::size_t start = samplesFor(t0);
    const std::size_t n = samplesFor(length);
    for (std::size_t k = 0; k < n && start + k < s.size(); ++k) {
        const double u = static_cast<double>(k) / static_cast<double>(n);
        const double f = f0 * std::pow(f1 / f0, u);
        const double shape = u < peakAt
                                 ? std::sin(std::numbers::pi / 2.0 * u / peakAt)
                                 : std::cos(std::numbers::pi / 2.0 * (u - peakAt) / (1.0 - peakAt));
        lp += lpCoef * (bp2.step(bp1.step(noise.next(), f, 1.2), f, 1.2) - lp);
        s[start + k] += gain * shape * shape * lp;
    }
}

// Low, soft buzz: a few odd-leaning harmonics of a gently falling pitch, rounded by a
// one-pole low-pass, with a slow tremolo so it reads as "no" rather than as a note.
void buzz(Samples& s, double t0, double length, double f0, double f1, double gain) {
    const std::size_t start = samplesFor(t0);
    const std::size_t n = samplesFor(length);
    double phase = 0.0, lp = 0.0;
    const double lpCoef = 1.0 - std::exp(-kTwoPi * 900.0 / kSampleRate);
    for (std::size_t k = 0; k < n && start + k < s.size(); ++k) {
        const double u = static_cast<double>(k) / static_cast<double>(n);
        const double f = f0 + (f1 - f0) * u;
        phase += kTwoPi * f / kSampleRate;
        double v = 0.0;
        for (int h = 1; h <= 7; ++h) v += std::sin(phase * h) / (h * (h % 2 == 0 ? 2.0 : 1.0));
        lp += lpCoef * (v - lp);
        const double env = std::sin(std::numbers::pi * u);
        const double trem = 0.85 + 0.15 * std::sin(kTwoPi * 18.0 * u * length);
        s[start + k] += gain * env * env * trem * lp;
    }
}

Samples tap() {
    Samples s(samplesFor(0.09));
    strike(s, 0.0, 1320.0, 1.0, {{1.0, 1.0, 0.018}, {2.9, 0.25, 0.006}}, 0.0015);
    strike(s, 0.0, 660.0, 0.5, {{1.0, 1.0, 0.025}}, 0.0015);
    finish(s, 0.001, 0.02);
    return s;
}

Samples letter() {
    Samples s(samplesFor(0.45));
    strike(s, 0.0, kNoteE5, 1.0, marimba(0.16));
    finish(s, 0.002, 0.06);
    return s;
}

Samples coin() {
    Samples s(samplesFor(0.6));
    strike(s, 0.0, kNoteE5, 1.0, bell(0.22), 0.002);
    // A faint octave shimmer a moment later gives the "ding" its sparkle without moving the pitch.
    strike(s, 0.03, kNoteE5 * 2.0, 0.18, {{1.0, 1.0, 0.12}}, 0.002);
    finish(s, 0.002, 0.08);
    return s;
}

Samples correct() {
    // C5 E5 G5 C6, a rising major arpeggio on the marimba.
    Samples s(samplesFor(0.85));
    const double c5 = semitones(kNoteE5, -4);
    const double steps[] = {0, 4, 7, 12};
    for (int i = 0; i < 4; ++i) {
        strike(s, 0.07 * i, semitones(c5, steps[i]), i == 3 ? 0.9 : 0.7, marimba(0.2));
    }
    finish(s, 0.002, 0.12);
    return s;
}

Samples wrong1() {
    Samples s(samplesFor(0.32));
    buzz(s, 0.0, 0.3, 150.0, 128.0, 1.0);
    finish(s, 0.004, 0.04);
    return s;
}

Samples wrong2() {
    // Two soft falling thumps: the word is known already.
    Samples s(samplesFor(0.36));
    buzz(s, 0.0, 0.14, semitones(165.0, 0), 160.0, 1.0);
    buzz(s, 0.17, 0.17, semitones(165.0, -4), 125.0, 1.0);
    finish(s, 0.004, 0.04);
    return s;
}

Samples hint() {
    // A quick upward sparkle of bells: G5 C6 E6 G6.
    Samples s(samplesFor(0.75));
    const double g5 = semitones(kNoteE5, 3);
    const double steps[] = {0, 5, 9, 12};
    for (int i = 0; i < 4; ++i) {
        strike(s, 0.055 * i, semitones(g5, steps[i]), 0.55 + 0.1 * i, bell(0.14), 0.002);
    }
    finish(s, 0.002, 0.15);
    return s;
}

Samples swipe() {
    Samples s(samplesFor(0.5));
    whoosh(s, 0.0, 0.5, 350.0, 2600.0, 1.0, 0x5157u, 0.45);
    finish(s, 0.01, 0.05);
    return s;
}

Samples shuffle() {
    // Three short overlapping whooshes, like letters sliding past each other.
    Samples s(samplesFor(0.55));
    whoosh(s, 0.00, 0.22, 700.0, 2200.0, 1.0, 0xA11u, 0.35);
    whoosh(s, 0.15, 0.22, 900.0, 2800.0, 0.9, 0xB22u, 0.35);
    whoosh(s, 0.30, 0.25, 600.0, 1900.0, 0.8, 0xC33u, 0.35);
    finish(s, 0.005, 0.05);
    return s;
}

Samples bonus() {
    // A light rising swish as the word flies off, then two bell notes a fifth apart as it
    // drops into the jar: B5 then F#6, brighter than "correct" and apart from the coin's E5.
    Samples s(samplesFor(0.8));
    whoosh(s, 0.0, 0.2, 900.0, 3200.0, 0.35, 0xB0B5u, 0.6);
    const double b5 = semitones(kNoteE5, 7);
    strike(s, 0.14, b5, 0.75, bell(0.16), 0.002);
    strike(s, 0.24, semitones(b5, 7), 0.9, bell(0.2), 0.002);
    finish(s, 0.004, 0.15);
    return s;
}

}  // namespace

const std::vector<std::string>& effectNames() {
    static const std::vector<std::string> names = {"tap",    "correct", "wrong_1", "wrong_2",
                                                   "hint",   "swipe",   "shuffle", "coin",
                                                   "letter", "bonus"};
    return names;
}

Samples synthesise(std::string_view name) {
    if (name == "tap") return tap();
    if (name == "correct") return correct();
    if (name == "wrong_1") return wrong1();
    if (name == "wrong_2") return wrong2();
    if (name == "hint") return hint();
    if (name == "swipe") return swipe();
    if (name == "shuffle") return shuffle();
    if (name == "coin") return coin();
    if (name == "letter") return letter();
    if (name == "bonus") return bonus();
    return {};
}

void finish(Samples& s, double fadeInSeconds, double fadeOutSeconds) {
    const std::size_t n = s.size();
    const std::size_t in = std::min(n, samplesFor(fadeInSeconds));
    const std::size_t out = std::min(n, samplesFor(fadeOutSeconds));
    for (std::size_t i = 0; i < in; ++i) {
        s[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / in);
    }
    for (std::size_t i = 0; i < out; ++i) {
        // Reaches exactly zero on the last sample so the clip never ends on a step.
        s[n - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / out);
    }
    double peak = 0.0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    if (peak <= 0.0) return;
    const double g = kPeak / peak;
    for (double& v : s) v *= g;
}

std::vector<std::uint8_t> encodeWav(const Samples& s, int sampleRate) {
    std::vector<std::uint8_t> out;
    out.reserve(44 + s.size() * 2);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (double v : s) {
        const double c = std::clamp(v, -1.0, 1.0) * 32767.0;
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c))));
    }
    return out;
}

bool writeWav(const std::string& path, const Samples& s, std::string& error, int sampleRate) {
    const std::vector<std::uint8_t> bytes = encodeWav(s, sampleRate);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// ---- music

namespace {

// Adds one voice into a loop buffer, wrapping past the end to the start, so every voice is
// periodic with the loop and the seam cannot be heard.
class Loop {
  public:
    explicit Loop(double seconds)
        : _s(static_cast<std::size_t>(std::lround(seconds * kMusicRate))) {}
    std::size_t size() const { return _s.size(); }
    void add(std::size_t i, double v) { _s[i % _s.size()] += v; }
    Samples take() { return std::move(_s); }

  private:
    Samples _s;
};

double midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A pad note: a few soft harmonics and a slightly detuned twin for warmth, under a slow
// raised-cosine swell that starts `fade` before its chord and ends `fade` after it.
void pad(Loop& loop, double start, double length, double fade, double freq, double gain) {
    const double total = length + 2.0 * fade;
    const auto n = static_cast<std::size_t>(std::lround(total * kMusicRate));
    const double t0 = start - fade;
    const auto first = static_cast<std::ptrdiff_t>(std::lround(t0 * kMusicRate));
    const double loopLen = static_cast<double>(loop.size());
    for (std::size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / kMusicRate;
        const double u = t / total;
        const double env = 0.5 - 0.5 * std::cos(kTwoPi * u);
        // The phase follows the loop's own clock so a note crossing the seam stays in phase.
        const double lt = static_cast<double>(first + static_cast<std::ptrdiff_t>(k)) / kMusicRate;
        double v = std::sin(kTwoPi * freq * lt) + 0.8 * std::sin(kTwoPi * freq * 1.003 * lt) +
                   0.18 * std::sin(kTwoPi * freq * 2.0 * lt) +
                   0.05 * std::sin(kTwoPi * freq * 3.0 * lt);
        const auto at = static_cast<std::ptrdiff_t>(first) + static_cast<std::ptrdiff_t>(k);
        const auto wrapped = static_cast<std::size_t>(
            ((at % static_cast<std::ptrdiff_t>(loopLen)) + static_cast<std::ptrdiff_t>(loopLen)) %
            static_cast<std::ptrdiff_t>(loopLen));
        loop.add(wrapped, gain * env * v);
    }
}

// A soft bell note, struck at `start` and left to ring; its tail wraps into the loop's start.
void chime(Loop& loop, double start, double freq, double gain, double decay) {
    const Partial partials[] = {{1.0, 1.0, decay},
                                {2.0, 0.25, decay * 0.5},
                                {3.0, 0.06, decay * 0.3},
                                {4.07, 0.03, decay * 0.2}};
    const auto n = static_cast<std::size_t>(std::lround(decay * 6.0 * kMusicRate));
    const auto first = static_cast<std::size_t>(std::lround(start * kMusicRate));
    for (std::size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / kMusicRate;
        const double attack = 1.0 - std::exp(-t / 0.012);
        double v = 0.0;
        for (const Partial& p : partials) {
            if (freq * p.ratio > 9000.0) continue;
            v += p.gain * std::exp(-t / p.decay) * std::sin(kTwoPi * freq * p.ratio * t);
        }
        loop.add(first + k, gain * attack * v);
    }
}

}  // namespace

Samples synthesiseMusic() {
    Loop loop(kMusicSeconds);
    constexpr double kChord = kMusicSeconds / 8.0;
    constexpr double kBeat = kChord / 4.0;
    // C, Am, F, G, C, Em, F, Gsus: MIDI notes of each chord's pad, root first.
    const std::vector<std::vector<int>> chords = {
        {48, 64, 67, 71}, {45, 60, 64, 69}, {41, 60, 65, 69}, {43, 62, 67, 71},
        {48, 64, 67, 72}, {40, 59, 64, 67}, {41, 57, 60, 65}, {43, 60, 62, 67}};
    // A slow bell line on the chord tones, one note on some beats: sparse enough to stay
    // in the background. -1 rests.
    const std::vector<std::vector<int>> bells = {
        {76, -1, 79, -1}, {72, -1, -1, 76}, {77, -1, 76, -1}, {74, -1, 71, -1},
        {79, -1, 76, -1}, {71, -1, -1, 74}, {72, -1, 69, -1}, {74, -1, -1, -1}};
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const double at = static_cast<double>(c) * kChord;
        const std::vector<int>& chord = chords[c];
        pad(loop, at, kChord, 0.8, midi(chord[0]), 0.55);  // bass
        for (std::size_t i = 1; i < chord.size(); ++i)
            pad(loop, at, kChord, 0.8, midi(chord[i]), 0.22);
        for (std::size_t b = 0; b < bells[c].size(); ++b) {
            if (bells[c][b] < 0) continue;
            chime(loop, at + static_cast<double>(b) * kBeat, midi(bells[c][b]), 0.35, 0.9);
        }
    }
    Samples s = loop.take();
    double peak = 0.0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    if (peak > 0.0)
        for (double& v : s) v *= kMusicPeak / peak;
    return s;
}

double dominantFrequency(const Samples& s, double lo, double hi) {
    if (s.size() < 2) return lo;
    // Hann window keeps leakage from the other partials out of the scan.
    Samples w(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        w[i] = s[i] * (0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / (s.size() - 1)));
    }
    auto power = [&](double f) {
        const double c = 2.0 * std::cos(kTwoPi * f / kSampleRate);
        double s1 = 0.0, s2 = 0.0;
        for (double x : w) {
            const double s0 = x + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    const double step = 1.0;
    double best = lo, bestPower = -1.0;
    for (double f = lo; f <= hi; f += step) {
        const double p = power(f);
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    const double a = power(best - step), b = bestPower, c = power(best + step);
    const double denom = a - 2.0 * b + c;
    return denom < 0.0 ? best + 0.5 * step * (a - c) / denom : best;
}

}  // namespace lp::sfx
