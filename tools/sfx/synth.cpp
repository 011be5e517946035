#include "synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include <vorbis/vorbisenc.h>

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
    return writeFile(path, encodeWav(s, sampleRate), error);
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
    void add(std::ptrdiff_t i, double v) {
        const auto n = static_cast<std::ptrdiff_t>(_s.size());
        _s[static_cast<std::size_t>(((i % n) + n) % n)] += v;
    }
    Samples take() { return std::move(_s); }

  private:
    Samples _s;
};

double midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A pad note: a few soft harmonics and a slightly detuned twin for warmth, under a slow
// raised-cosine swell that starts `fade` before its chord and ends `fade` after it.
void pad(Loop& loop, double start, double length, double fade, double freq, double gain,
         double bright) {
    const double total = length + 2.0 * fade;
    const auto n = static_cast<std::ptrdiff_t>(std::lround(total * kMusicRate));
    const auto first = static_cast<std::ptrdiff_t>(std::lround((start - fade) * kMusicRate));
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const double u = static_cast<double>(k) / static_cast<double>(n);
        const double env = 0.5 - 0.5 * std::cos(kTwoPi * u);
        // The phase follows the loop's own clock so a note crossing the seam stays in phase.
        const double lt = static_cast<double>(first + k) / kMusicRate;
        const double v = std::sin(kTwoPi * freq * lt) + 0.8 * std::sin(kTwoPi * freq * 1.003 * lt) +
                         bright * std::sin(kTwoPi * freq * 2.0 * lt) +
                         0.05 * std::sin(kTwoPi * freq * 3.0 * lt);
        loop.add(first + k, gain * env * v);
    }
}

// A soft bell note, struck at `start` and left to ring; its tail wraps into the loop's start.
void chime(Loop& loop, double start, double freq, double gain, double decay) {
    const Partial partials[] = {{1.0, 1.0, decay},
                                {2.0, 0.25, decay * 0.5},
                                {3.0, 0.06, decay * 0.3},
                                {4.07, 0.03, decay * 0.2}};
    const auto n = static_cast<std::ptrdiff_t>(std::lround(decay * 6.0 * kMusicRate));
    const auto first = static_cast<std::ptrdiff_t>(std::lround(start * kMusicRate));
    for (std::ptrdiff_t k = 0; k < n; ++k) {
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

// One loop as data: chords of equal length, each a bass root and three pad notes (MIDI), and
// a sparse bell line with the same number of beats in every chord (-1 rests).
struct Piece {
    const char* name;
    double chordSeconds;
    std::vector<std::vector<int>> chords;
    std::vector<std::vector<int>> bells;
    double bellGain = 0.35;
    double bellDecay = 0.9;
    double bright = 0.18;  // the pads' second harmonic
};

const std::vector<Piece>& pieces() {
    static const std::vector<Piece> all = {
        // C major, the first chapters: C Am F G C Em F Gsus, then Am F C G Am Dm F Gsus.
        {"music_1",
         2.4,
         {{48, 64, 67, 71},
          {45, 60, 64, 69},
          {41, 60, 65, 69},
          {43, 62, 67, 71},
          {48, 64, 67, 72},
          {40, 59, 64, 67},
          {41, 57, 60, 65},
          {43, 60, 62, 67},
          {45, 60, 64, 69},
          {41, 60, 65, 69},
          {48, 64, 67, 72},
          {43, 62, 67, 71},
          {45, 64, 69, 72},
          {38, 62, 65, 69},
          {41, 60, 65, 69},
          {43, 60, 62, 67}},
         {{76, -1, 79, -1},
          {72, -1, -1, 76},
          {77, -1, 76, -1},
          {74, -1, 71, -1},
          {79, -1, 76, -1},
          {71, -1, -1, 74},
          {72, -1, 69, -1},
          {74, -1, -1, -1},
          {72, -1, 76, -1},
          {77, -1, -1, 72},
          {76, -1, 79, -1},
          {74, -1, -1, 71},
          {76, -1, 81, -1},
          {77, -1, 74, -1},
          {72, -1, 69, -1},
          {74, -1, -1, -1}}},
        // F major, slower and in three: F Dm Bb C F Am Bb Csus Dm Bb F C7.
        {"music_2",
         3.0,
         {{41, 65, 69, 72},
          {38, 62, 65, 69},
          {46, 62, 65, 70},
          {48, 64, 67, 72},
          {41, 65, 69, 72},
          {45, 64, 69, 72},
          {46, 62, 65, 70},
          {48, 65, 67, 72},
          {38, 62, 65, 69},
          {46, 62, 65, 70},
          {41, 60, 65, 69},
          {48, 64, 67, 70}},
         {{81, -1, 77},
          {-1, 74, -1},
          {77, -1, 74},
          {76, -1, -1},
          {72, -1, 77},
          {76, -1, 72},
          {74, -1, -1},
          {77, -1, 79},
          {81, -1, -1},
          {-1, 77, 74},
          {72, -1, -1},
          {76, -1, 79}},
         0.3,
         1.2,
         0.12},
        // G major, a little brighter: G D Em C G Bm C D Em C G D C Am Dsus D.
        {"music_3",
         2.0,
         {{43, 62, 67, 71},
          {38, 62, 66, 69},
          {40, 59, 64, 67},
          {48, 60, 64, 67},
          {43, 62, 67, 71},
          {47, 62, 66, 71},
          {48, 64, 67, 72},
          {38, 62, 66, 69},
          {40, 59, 64, 67},
          {48, 60, 64, 67},
          {43, 59, 62, 67},
          {38, 57, 62, 66},
          {48, 60, 64, 67},
          {45, 60, 64, 69},
          {38, 62, 67, 69},
          {38, 62, 66, 69}},
         {{79, -1, 74, -1},
          {78, -1, -1, 74},
          {76, -1, 71, -1},
          {72, -1, 76, -1},
          {74, -1, 79, -1},
          {78, -1, -1, -1},
          {76, -1, 79, -1},
          {81, -1, 78, -1},
          {79, -1, 76, -1},
          {72, -1, -1, 76},
          {74, -1, 71, -1},
          {69, -1, -1, -1},
          {72, -1, 76, -1},
          {76, -1, 72, -1},
          {74, -1, -1, -1},
          {78, -1, -1, -1}},
         0.28,
         0.7,
         0.24},
    };
    return all;
}

const Piece* findPiece(std::string_view name) {
    for (const Piece& p : pieces())
        if (name == p.name) return &p;
    return nullptr;
}

}  // namespace

const std::vector<std::string>& musicNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Piece& p : pieces()) out.emplace_back(p.name);
        return out;
    }();
    return names;
}

double musicSeconds(std::string_view name) {
    const Piece* p = findPiece(name);
    return p ? p->chordSeconds * static_cast<double>(p->chords.size()) : 0.0;
}

Samples synthesiseMusic(std::string_view name) {
    const Piece* piece = findPiece(name);
    if (!piece) return {};
    Loop loop(musicSeconds(name));
    const double chordLength = piece->chordSeconds;
    for (std::size_t c = 0; c < piece->chords.size(); ++c) {
        const double at = static_cast<double>(c) * chordLength;
        const std::vector<int>& chord = piece->chords[c];
        pad(loop, at, chordLength, 0.8, midi(chord[0]), 0.55, piece->bright);  // bass
        for (std::size_t i = 1; i < chord.size(); ++i)
            pad(loop, at, chordLength, 0.8, midi(chord[i]), 0.22, piece->bright);
        const std::vector<int>& line = piece->bells[c];
        const double beat = chordLength / static_cast<double>(line.size());
        for (std::size_t b = 0; b < line.size(); ++b) {
            if (line[b] < 0) continue;
            chime(loop, at + static_cast<double>(b) * beat, midi(line[b]), piece->bellGain,
                  piece->bellDecay);
        }
    }
    Samples s = loop.take();
    double peak = 0.0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    if (peak > 0.0)
        for (double& v : s) v *= kMusicPeak / peak;
    return s;
}

Seams measureSeams(const Samples& s) {
    Seams out;
    if (s.empty()) return out;
    out.first = std::abs(s.front());
    out.last = std::abs(s.back());
    out.loop = std::abs(s.front() - s.back());
    std::vector<double> steps;
    steps.reserve(s.size());
    for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    if (steps.empty()) return out;
    out.largest = *std::max_element(steps.begin(), steps.end());
    const auto at = static_cast<std::ptrdiff_t>(static_cast<double>(steps.size() - 1) * 0.999);
    std::nth_element(steps.begin(), steps.begin() + at, steps.end());
    out.typical = steps[static_cast<std::size_t>(at)];
    return out;
}

std::vector<std::uint8_t> encodeOgg(const Samples& s, int sampleRate, float quality) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial: the usual random one would change the file on every run.
    ogg_stream_init(&stream, 0x4C756D6F);
    ogg_page page;
    auto put = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The audio starts on a page of its own, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0) put(page);

    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) put(page);
            }
        }
    };
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < s.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, s.size() - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
            buffer[0][i] = static_cast<float>(std::clamp(s[at + i], -1.0, 1.0));
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) put(page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
               std::string& error) {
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
