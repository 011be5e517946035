/*
 * Decodes WAV and Ogg Vorbis sounds, passes clips and voices to an audio device, and has a device
 * that records calls in place of making sound. Sounds enter through decodeSound(), probeSound() or
 * a SoundDecoder, which tell Ogg from WAV by the first bytes; failures come back as an empty
 * result with a text in `error`. AudioSystem owns the clips and forwards voice calls to the
 * device, where 0 means no clip or no voice. An AudioSource borrows one voice from it and keeps
 * volume, pitch and loop itself, so they outlast the voice.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include <spdlog/logger.h>

#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/vorbis_config.h"

#include <stb/stb_vorbis.h>

namespace lp {

// ---------------------------------------------------------------------------------------
// WAV

namespace {

// Built byte by byte, so it works at any address and on any host byte order. Widening before the
// shift keeps a high top byte out of the sign bit of int. Bytes 44 AC 00 00 give 0xAC44, which is
// 44100.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

struct WavLayout {
    int format = 0;  // 1 PCM, 3 float
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    int blockAlign = 0;
    std::span<const std::uint8_t> data;
};

constexpr int kFormatPcm = 1;
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xFFFE;

// Walks the chunks from offset 12, after "RIFF", a size and "WAVE", skipping unknown ones until it
// meets the data chunk. The callers rely on the checks after the loop: 1 or 2 channels, a known
// sample size, a positive rate and whole frames.
std::optional<WavLayout> parseWav(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    WavLayout out;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = le32(chunk + 4);
        const std::size_t bodyStart = at + 8;
        // Sizes in the file are compared with what is left, not added to a position first, so a
        // huge size cannot wrap past the end.
        const std::size_t available = bytes.size() - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) {
                error = "damaged format chunk";
                return std::nullopt;
            }
            const std::uint8_t* f = chunk + 8;
            out.format = le16(f);
            out.channels = le16(f + 2);
            out.sampleRate = static_cast<int>(le32(f + 4));
            out.blockAlign = le16(f + 12);
            out.bits = le16(f + 14);
            if (out.format == kFormatExtensible) {
                // The sub-format GUID starts with the plain format tag.
                if (size < 40) {
                    error = "damaged extensible format chunk";
                    return std::nullopt;
                }
                out.format = le16(f + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return std::nullopt;
            }
            // Streaming writers leave the size open (or too large): take what is there.
            out.data = bytes.subspan(bodyStart, std::min<std::size_t>(size, available));
            break;
        }
        if (size > available) break;
        // A 5-byte chunk at 12 has its body at 20 and a pad byte at 25, so the next chunk is at
        // 26.
        at = bodyStart + size + (size & 1u);  // chunks are padded to even sizes
    }
    if (!haveFormat) {
        error = "no format chunk";
        return std::nullopt;
    }
    // A null pointer means no data chunk was met. An empty one has a pointer and passes, giving a
    // sound of length 0.
    if (out.data.data() == nullptr) {
        error = "no data chunk";
        return std::nullopt;
    }
    if (out.format != kFormatPcm && out.format != kFormatFloat) {
        error = "compressed WAV (format " + std::to_string(out.format) + ") is not supported";
        return std::nullopt;
    }
    if (out.channels < 1 || out.channels > 2) {
        error =
            "only mono and stereo are supported (" + std::to_string(out.channels) + " channels)";
        return std::nullopt;
    }
    const bool bitsOk = out.format == kFormatFloat
                            ? out.bits == 32
                            : (out.bits == 8 || out.bits == 16 || out.bits == 24 || out.bits == 32);
    if (!bitsOk) {
        error = "unsupported sample size of " + std::to_string(out.bits) + " bits";
        return std::nullopt;
    }
    // For 16-bit stereo this wants 2 * 16 / 8 = 4. It also makes blockAlign at least 1, which the
    // divisions by it below and in layoutDuration() need.
    if (out.sampleRate <= 0 || out.blockAlign != out.channels * out.bits / 8) {
        error = "inconsistent format chunk";
        return std::nullopt;
    }
    // Drops a partial last frame: 1003 bytes of 4-byte frames become 1000.
    out.data = out.data.first(out.data.size() - out.data.size() % out.blockAlign);
    return out;
}

float layoutDuration(const WavLayout& w) {
    return static_cast<float>(double(w.data.size() / w.blockAlign) / w.sampleRate);
}

bool isOgg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

std::string vorbisError(int code) {
    switch (code) {
        case VORBIS_outofmem:
            return "out of memory";
        case VORBIS_unexpected_eof:
            return "the stream ends early";
        case VORBIS_invalid_setup:
        case VORBIS_invalid_stream:
        case VORBIS_invalid_first_page:
        case VORBIS_bad_packet_type:
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_stream_structure_version:
            return "not an Ogg Vorbis stream";
        case VORBIS_ogg_skeleton_not_supported:
            return "Ogg skeleton streams are not supported";
        case VORBIS_feature_not_supported:
            return "uses a Vorbis feature the decoder lacks";
        default:
            return "damaged Ogg Vorbis stream (error " + std::to_string(code) + ")";
    }
}

// Opens a stream over `bytes` (which must outlive it) and checks what the backend can play.
stb_vorbis* openVorbis(std::span<const std::uint8_t> bytes, SoundInfo& info, std::string& error) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "the file is too large";
        return nullptr;
    }
    int code = 0;
    stb_vorbis* v =
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
    if (!v) {
        error = vorbisError(code);
        return nullptr;
    }
    const stb_vorbis_info vi = stb_vorbis_get_info(v);
    // From here on a refusal must close the stream, as the caller gets only nullptr. `info` is
    // written once everything has passed.
    if (vi.channels < 1 || vi.channels > 2) {
        error = "only mono and stereo are supported (" + std::to_string(vi.channels) + " channels)";
        stb_vorbis_close(v);
        return nullptr;
    }
    const unsigned frames = stb_vorbis_stream_length_in_samples(v);
    if (frames == 0 || vi.sample_rate == 0) {
        error = "an empty or damaged Ogg Vorbis stream";
        stb_vorbis_close(v);
        return nullptr;
    }
    info.channels = vi.channels;
    info.sampleRate = static_cast<int>(vi.sample_rate);
    info.duration = static_cast<float>(double(frames) / vi.sample_rate);
    return v;
}

// What the Ogg pages say without setting up the decoder (which builds its codebook tables,
// the slow part of opening): the Vorbis identification header of the first page and the
// sample count of the last page's granule position.
std::optional<SoundInfo> probeOggPages(std::span<const std::uint8_t> bytes, std::string& error) {
    // An Ogg page has 27 fixed bytes, the last being the segment count, then one length byte per
    // segment, then its packets. With one segment the first packet starts at 28.
    constexpr std::size_t kPageHeader = 27;
    if (bytes.size() < kPageHeader) {
        error = "not an Ogg Vorbis stream";
        return std::nullopt;
    }
    const std::size_t segments = bytes[26];
    const std::size_t packet = kPageHeader + segments;
    // The identification packet: type 1, "vorbis", version 0, channels, rate.
    if (bytes.size() < packet + 16 || bytes[packet] != 1 ||
        std::memcmp(bytes.data() + packet + 1, "vorbis", 6) != 0 ||
        le32(bytes.data() + packet + 7) != 0) {
        error = "not an Ogg Vorbis stream";
        return std::nullopt;
    }
    SoundInfo info;
    // The 16 bytes checked above hold the type at 0, the name at 1, the version at 7, the channels
    // at 11 and the rate at 12 to 15.
    info.channels = bytes[packet + 11];
    const std::uint32_t rate = le32(bytes.data() + packet + 12);
    if (info.channels < 1 || info.channels > 2) {
        error =
            "only mono and stereo are supported (" + std::to_string(info.channels) + " channels)";
        return std::nullopt;
    }
    if (rate == 0 || rate > 384000) {
        error = "damaged Ogg Vorbis header (rate " + std::to_string(rate) + ")";
        return std::nullopt;
    }
    info.sampleRate = static_cast<int>(rate);
    // The last page's granule position counts the samples of the whole stream.
    for (std::size_t at = bytes.size() - kPageHeader + 1; at-- > packet;) {
        // The search goes backwards from the last place where a whole page header fits, so the
        // first hit is normally the last page. The version byte must be 0 as well, which weeds out
        // chance matches of the letters in packet data. It stops at the first packet, so the first
        // page's own position is not taken.
        if (std::memcmp(bytes.data() + at, "OggS", 4) != 0 || bytes[at + 4] != 0) continue;
        std::uint64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | bytes[at + 6 + static_cast<std::size_t>(i)];
        // All ones marks a page on which no packet ends. Either value gives no length, and the
        // search ends in the error below.
        if (granule == 0 || granule == ~std::uint64_t{0}) break;
        // 96000 samples at 48000 Hz make 2 seconds. The position counts samples per channel, so
        // the channel count plays no part.
        info.duration = static_cast<float>(double(granule) / rate);
        info.frames = granule;
        return info;
    }
    error = "an empty or cut Ogg Vorbis stream";
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readSoundFile(const std::string& path,
                                                       std::string& error) {
    // Through the file services: a FIFO or a device in place of a sound must not hold the
    // start waiting for a writer.
    FileRead read = ReadRegularFile(path, kMaxSoundBytes);
    if (!read) {
        error = read.error;
        return std::nullopt;
    }
    return std::move(read.bytes);
}

namespace {
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::string& error) {
    return readSoundFile(path, error);
}
}  // namespace

float WavData::duration() const {
    const int frame = channels * bitsPerSample / 8;
    if (frame <= 0 || sampleRate <= 0) return 0.0f;
    return static_cast<float>(double(samples.size() / frame) / sampleRate);
}

// 8- and 16-bit PCM is copied as it is; 24- and 32-bit PCM and float go through the loop and come
// out as 16-bit little-endian.
std::optional<WavData> decodeWav(std::span<const std::uint8_t> bytes, std::string& error) {
    auto layout = parseWav(bytes, error);
    if (!layout) return std::nullopt;
    WavData out;
    out.channels = layout->channels;
    out.sampleRate = layout->sampleRate;
    const auto& src = layout->data;
    if (layout->format == kFormatPcm && layout->bits <= 16) {
        out.bitsPerSample = layout->bits;
        out.samples.assign(src.begin(), src.end());
        return out;
    }
    // Wider formats become 16-bit, the widest the backend takes everywhere.
    out.bitsPerSample = 16;
    const int width = layout->bits / 8;
    // Counts samples, not frames, so the channels stay interleaved: 600 bytes of 24-bit stereo are
    // 200 samples and become 400 bytes.
    const std::size_t count = src.size() / width;
    out.samples.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = src.data() + i * width;
        std::int16_t v;
        if (layout->format == kFormatFloat) {
            float f;
            std::memcpy(&f, s, 4);
            // NaN would pass through clamp, and lround has no specified result for it.
            if (!std::isfinite(f)) f = 0.0f;
            // 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16384.
            v = static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
        } else {
            // Little-endian: the two highest bytes are the last two.
            v = static_cast<std::int16_t>(s[width - 2] | s[width - 1] << 8);
        }
        out.samples[i * 2] = static_cast<std::uint8_t>(v & 0xFF);
        out.samples[i * 2 + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    return out;
}

std::optional<WavData> decodeOgg(std::span<const std::uint8_t> bytes, std::string& error) {
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    auto decoder = SoundDecoder::open(std::move(copy), error);
    if (!decoder) return std::nullopt;
    while (!decoder->done()) {
        if (!decoder->step(1u << 16, error)) return std::nullopt;
    }
    return decoder->take();
}

std::optional<WavData> decodeSound(std::span<const std::uint8_t> bytes, std::string& error) {
    return isOgg(bytes) ? decodeOgg(bytes, error) : decodeWav(bytes, error);
}

std::optional<WavData> loadSoundFile(const std::string& path, std::string& error) {
    auto bytes = readFile(path, error);
    if (!bytes) return std::nullopt;
    auto sound = decodeSound(*bytes, error);
    if (!sound) error = path + ": " + error;
    return sound;
}

// Decodes no samples. An Ogg sound's length comes from its page headers and a WAV's from the size
// of its data chunk; `frames` is filled in only for Ogg.
std::optional<SoundInfo> probeSound(std::span<const std::uint8_t> bytes, std::string& error) {
    SoundInfo info;
    if (isOgg(bytes)) return probeOggPages(bytes, error);
    auto layout = parseWav(bytes, error);
    if (!layout) return std::nullopt;
    info.channels = layout->channels;
    info.sampleRate = layout->sampleRate;
    info.duration = layoutDuration(*layout);
    return info;
}

std::optional<SoundInfo> probeSoundFile(const std::string& path, std::string& error) {
    auto bytes = readFile(path, error);
    if (!bytes) return std::nullopt;
    auto info = probeSound(*bytes, error);
    if (!info) error = path + ": " + error;
    return info;
}

// A WAV is converted here in full, so its decoder comes back done and take() may follow at once.
// An Ogg decoder comes back with only the header read, to be advanced by step() for the whole
// sound or by read() for pieces.
std::unique_ptr<SoundDecoder> SoundDecoder::open(std::vector<std::uint8_t> bytes,
                                                 std::string& error) {
    std::unique_ptr<SoundDecoder> d(new SoundDecoder());
    d->bytes_ = std::move(bytes);
    if (!isOgg(d->bytes_)) {
        auto wav = decodeWav(d->bytes_, error);
        if (!wav) return nullptr;
        // Must come before the move, as duration() needs the samples.
        d->info_ = {wav->channels, wav->sampleRate, wav->duration()};
        d->out_ = std::move(*wav);
        d->done_ = true;
        d->bytes_.clear();
        return d;
    }
    // The decoder itself is set up by the first step: opening it is most of a short sound's
    // decoding time, and start-up only needs the header.
    auto info = probeOggPages(d->bytes_, error);
    if (!info) return nullptr;
    d->info_ = *info;
    d->out_.channels = d->info_.channels;
    d->out_.sampleRate = d->info_.sampleRate;
    d->out_.bitsPerSample = 16;
    return d;
}

SoundDecoder::~SoundDecoder() {
    if (vorbis_) stb_vorbis_close(vorbis_);
}

// Opens on the first call and keeps that stream for later ones. The stream reads from bytes_ in
// place, so bytes_ must not change while it is open.
bool SoundDecoder::openStream(std::string& error) {
    if (vorbis_) return true;
    SoundInfo opened;
    vorbis_ = openVorbis(bytes_, opened, error);
    if (!vorbis_) return false;
    // The buffers in step() and read() and the format in out_ follow the header's channel count,
    // so the decoder must agree with it.
    if (opened.channels != info_.channels) {
        error = "the stream's channels disagree with its header";
        return false;
    }
    return true;
}

// Fills `out` with up to `frames` interleaved frames from where the last call ended, without
// touching out_. With `loop` the end of the stream leads back to its start; without it the last
// piece may be short, and done_ is set once nothing is left.
bool SoundDecoder::read(std::size_t frames, bool loop, std::vector<std::int16_t>& out,
                        std::string& error) {
    const auto channels = static_cast<std::size_t>(std::max(info_.channels, 1));
    out.resize(frames * channels);
    if (done_ || frames == 0) {
        out.clear();
        return error.empty();
    }
    if (!openStream(error)) return false;
    std::size_t have = 0;
    bool wrapped = false;  // a wrap that yields nothing: the stream has no samples
    while (have < frames) {
        // Returns frames but takes its room in shorts. For 1000 stereo frames with 400 already
        // there, it writes from short 800 with room for 1200.
        const int got = stb_vorbis_get_samples_short_interleaved(
            vorbis_, info_.channels, out.data() + have * channels,
            static_cast<int>((frames - have) * channels));
        const int code = stb_vorbis_get_error(vorbis_);
        if (code != VORBIS__no_error && code != VORBIS_need_more_data) {
            error = vorbisError(code);
            return false;
        }
        if (got > 0) {
            have += static_cast<std::size_t>(got);
            // A sound shorter than the request may wrap several times: 300 frames fill 1000 with
            // three wraps, and new samples clear the flag after each.
            wrapped = false;
            continue;
        }
        if (!loop) {
            done_ = true;
            break;
        }
        // Two wraps with no samples between them would otherwise repeat forever.
        if (wrapped || !stb_vorbis_seek_start(vorbis_)) {
            error = "the stream cannot go back to its start";
            return false;
        }
        wrapped = true;
    }
    out.resize(have * channels);
    return true;
}

// Decodes one slice onto the end of out_, so a long sound can be spread over many calls. Call it
// until done(); false means the stream failed. A call that brings samples does not set done_, even
// if they were the last: the next one does.
bool SoundDecoder::step(std::size_t frames, std::string& error) {
    if (done_) return true;
    if (!vorbis_) {
        if (!openStream(error)) return false;
        out_.samples.reserve(stb_vorbis_stream_length_in_samples(vorbis_) *
                             static_cast<std::size_t>(info_.channels) * 2);
    }
    const auto channels = static_cast<std::size_t>(info_.channels);
    // At least 1, because a buffer of 0 would bring 0 samples and be taken for the end of the
    // stream.
    std::vector<short> buffer(std::max<std::size_t>(frames, 1) * channels);
    const int got = stb_vorbis_get_samples_short_interleaved(vorbis_, info_.channels, buffer.data(),
                                                             static_cast<int>(buffer.size()));
    const int code = stb_vorbis_get_error(vorbis_);
    if (code != VORBIS__no_error && code != VORBIS_need_more_data) {
        error = vorbisError(code);
        return false;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(got) * channels; ++i) {
        const auto v = static_cast<std::uint16_t>(buffer[i]);
        out_.samples.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out_.samples.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    if (got == 0) {
        done_ = true;
        // Closed before bytes_ is emptied, because the stream reads from those bytes.
        stb_vorbis_close(vorbis_);
        vorbis_ = nullptr;
        bytes_ = {};
        if (out_.samples.empty()) {
            error = "the stream holds no samples";
            return false;
        }
    }
    return true;
}

// Moves the sound out, so it can be taken once. Before done() it holds only the slices decoded so
// far.
WavData SoundDecoder::take() {
    return std::move(out_);
}

// ---------------------------------------------------------------------------------------
// AudioSystem

AudioSystem::AudioSystem(AudioDevice* device) : device_(device) {
    if (!device_) debugLog().debug("audio: no device, sound is off");
}

// Needs the device still alive. Clips that failed to load have nothing on the device to give back.
AudioSystem::~AudioSystem() {
    if (!device_) return;
    for (auto& [name, clip] : clips_) {
        if (clip->loaded()) device_->unloadClip(clip->deviceId());
    }
}

// The first registration of a name wins, and its clip keeps its address as others are added. A
// clip that fails to load is registered too, with id 0 and length 0, so callers still get a
// pointer and the load is not tried again.
const AudioClip* AudioSystem::registerClip(const std::string& name, const std::string& path) {
    if (auto it = clips_.find(name); it != clips_.end()) {
        if (it->second->path() != path) {
            debugLog().warn("audio: clip '{}' is already registered from '{}'; '{}' is ignored",
                            name, it->second->path(), path);
        }
        return it->second.get();
    }
    ClipId id = 0;
    float duration = 0;
    if (device_) {
        std::string error;
        id = device_->loadClip(name, path, error);
        if (id == 0) {
            debugLog().warn("audio: clip '{}' did not load ({}); it stays silent", name,
                            error.empty() ? "unknown error" : error);
        } else {
            duration = device_->clipDuration(id);
        }
    }
    auto clip = std::make_unique<AudioClip>(name, path, id, duration);
    const AudioClip* out = clip.get();
    clips_.emplace(name, std::move(clip));
    return out;
}

const AudioClip* AudioSystem::clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

// The state is kept even without a device, and a repeated value sends nothing.
void AudioSystem::setPaused(bool value) {
    if (paused_ == value) return;
    paused_ = value;
    if (!device_) return;
    if (value) {
        device_->pauseAll();
    } else {
        device_->resumeAll();
    }
}

VoiceId AudioSystem::createVoice() {
    if (!device_) return 0;
    const VoiceId v = device_->createVoice();
    if (v == 0) {
        // Once per shortage: a silent source retries on every Play.
        if (!outOfVoices_)
            debugLog().warn("audio: the device has no voice left; sources stay silent");
        outOfVoices_ = true;
    } else {
        // A success ends the shortage, so the next one is logged again.
        outOfVoices_ = false;
        ++liveVoices_;
    }
    return v;
}

void AudioSystem::destroyVoice(VoiceId voice) {
    if (!device_ || voice == 0) return;
    device_->destroyVoice(voice);
    --liveVoices_;
}

void AudioSystem::play(VoiceId voice, const AudioClip* clip, const VoiceParams& params) {
    if (!device_ || voice == 0 || !clip || !clip->loaded()) return;
    device_->play(voice, clip->deviceId(), params);
}

// This and the voice calls after it do nothing without a device or for voice 0.
void AudioSystem::stop(VoiceId voice) {
    if (device_ && voice) device_->stop(voice);
}
void AudioSystem::pause(VoiceId voice) {
    if (device_ && voice) device_->pause(voice);
}
void AudioSystem::resume(VoiceId voice) {
    if (device_ && voice) device_->resume(voice);
}
bool AudioSystem::isPlaying(VoiceId voice) const {
    return device_ && voice && device_->isPlaying(voice);
}
void AudioSystem::setVolume(VoiceId voice, float volume) {
    if (device_ && voice) device_->setVolume(voice, volume);
}
void AudioSystem::setPitch(VoiceId voice, float pitch) {
    if (device_ && voice) device_->setPitch(voice, pitch);
}
void AudioSystem::setLoop(VoiceId voice, bool loop) {
    if (device_ && voice) device_->setLoop(voice, loop);
}

// ---------------------------------------------------------------------------------------
// AudioSource

namespace {
constexpr float kMinPitch = 1.0f / 64.0f;  // the backend takes only positive pitches
}

AudioSource::~AudioSource() {
    // A component removed without onDestroy (never awoken) may still hold a voice.
    releaseVoice();
}

AudioSystem* AudioSource::system() const {
    return &runtime().audio();
}

// Does nothing while a voice is held or after onDestroy(). owner_ is kept so that the voice goes
// back to the system it came from, without asking runtime() during destruction. If none is free,
// voice_ stays 0 and the next Play() tries again.
void AudioSource::acquireVoice() {
    if (voice_ != 0 || released_) return;
    owner_ = system();
    voice_ = owner_->createVoice();
}

void AudioSource::releaseVoice() {
    if (voice_ != 0 && owner_) owner_->destroyVoice(voice_);
    // Zeroed so that the destructor, running after onDestroy(), does not give the voice back
    // twice.
    voice_ = 0;
}

void AudioSource::awake() {
    acquireVoice();
}

void AudioSource::onDisable() {
    if (voice_) owner_->stop(voice_);
}

void AudioSource::onDestroy() {
    released_ = true;
    releaseVoice();
}

// Changing the clip silences the old one and does not start the new one; setting the same clip
// again lets it play on.
void AudioSource::setClip(const AudioClip* clip) {
    if (clip_ == clip) return;
    if (voice_ && clip_) owner_->stop(voice_);
    clip_ = clip;
}

void AudioSource::setVolume(float value) {
    // NaN would pass through clamp and compare unequal to any stored value.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    if (params_.volume == value) return;
    params_.volume = value;
    if (voice_) owner_->setVolume(voice_, value);
}

void AudioSource::setPitch(float value) {
    if (!std::isfinite(value)) return;
    // A pitch of 0 or below becomes 1/64.
    value = std::max(value, kMinPitch);
    if (params_.pitch == value) return;
    params_.pitch = value;
    if (voice_) owner_->setPitch(voice_, value);
}

void AudioSource::setLoop(bool value) {
    if (params_.loop == value) return;
    params_.loop = value;
    if (voice_) owner_->setLoop(voice_, value);
}

void AudioSource::Play() {
    if (released_ || !isActiveAndEnabled() || !clip_) return;
    acquireVoice();  // added and played in the same batch, before awake
    // Hands over params_ whole, so settings made while no voice was held take effect now.
    if (voice_) owner_->play(voice_, clip_, params_);
}

void AudioSource::Stop() {
    if (voice_) owner_->stop(voice_);
}

void AudioSource::Pause() {
    if (voice_) owner_->pause(voice_);
}

void AudioSource::UnPause() {
    if (voice_) owner_->resume(voice_);
}

bool AudioSource::isPlaying() const {
    return voice_ && owner_->isPlaying(voice_);
}

// ---------------------------------------------------------------------------------------
// RecordingAudioDevice

void RecordingAudioDevice::addClip(const std::string& name, float seconds) {
    // loadClip() then takes the length from here and needs no file. A clip of length 0 does not
    // end by itself, see finished().
    presets_[name] = std::max(seconds, 0.0f);
}

std::vector<RecordingAudioDevice::Call> RecordingAudioDevice::plays() const {
    std::vector<Call> out;
    for (const Call& c : calls_) {
        if (c.op == Op::Play) out.push_back(c);
    }
    return out;
}

const VoiceParams* RecordingAudioDevice::voiceParams(VoiceId voice) const {
    const Voice* v = findVoice(voice);
    return v ? &v->params : nullptr;
}

RecordingAudioDevice::Voice* RecordingAudioDevice::findVoice(VoiceId id) {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}
const RecordingAudioDevice::Voice* RecordingAudioDevice::findVoice(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

bool RecordingAudioDevice::finished(const Voice& v) const {
    if (v.params.loop) return false;
    auto it = clips_.find(v.clip);
    const float duration = it == clips_.end() ? 0.0f : it->second.duration;
    return duration > 0.0f && v.position >= duration;
}

// Stands in for passing time. A 3-second clip at pitch 2 moves 2 seconds per second and ends after
// 1.5. A voice that ends keeps its position until the next play() or stop().
void RecordingAudioDevice::advance(float seconds) {
    if (globalPause_ || seconds <= 0.0f) return;
    for (auto& [id, v] : voices_) {
        if (!v.playing || v.paused) continue;
        v.position += double(seconds) * v.params.pitch;  // pitch plays the clip faster
        if (finished(v)) v.playing = false;
    }
}

ClipId RecordingAudioDevice::loadClip(const std::string& name, const std::string& path,
                                      std::string& error) {
    if (failLoads_) {
        error = "the device refuses to load clips";
        return 0;
    }
    float duration = 0;
    if (auto it = presets_.find(name); it != presets_.end()) {
        duration = it->second;
    } else if (auto info = probeSoundFile(path, error)) {
        duration = info->duration;
    } else {
        return 0;
    }
    const ClipId id = nextClip_++;
    clips_[id] = {name, duration};
    return id;
}

// A voice still on this clip then counts as having length 0, so advance() no longer ends it.
void RecordingAudioDevice::unloadClip(ClipId clip) {
    clips_.erase(clip);
}

float RecordingAudioDevice::clipDuration(ClipId clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? 0.0f : it->second.duration;
}

VoiceId RecordingAudioDevice::createVoice() {
    // 0 means no limit. With a limit of 2, a third voice is refused until one is destroyed.
    if (voiceLimit_ != 0 && voices_.size() >= voiceLimit_) return 0;
    const VoiceId id = nextVoice_++;
    voices_[id] = {};
    return id;
}

void RecordingAudioDevice::destroyVoice(VoiceId voice) {
    voices_.erase(voice);
}

// Starts over from position 0 and clears a pause, even if the voice was already playing. An
// unknown voice or clip changes and records nothing.
void RecordingAudioDevice::play(VoiceId voice, ClipId clip, const VoiceParams& params) {
    Voice* v = findVoice(voice);
    auto c = clips_.find(clip);
    if (!v || c == clips_.end()) return;
    *v = {clip, params, true, false, 0.0};
    calls_.push_back({Op::Play, voice, c->second.name, params});
}

void RecordingAudioDevice::stop(VoiceId voice) {
    Voice* v = findVoice(voice);
    if (!v) return;
    v->playing = false;
    v->paused = false;
    v->position = 0;
    calls_.push_back({Op::Stop, voice});
}

void RecordingAudioDevice::pause(VoiceId voice) {
    Voice* v = findVoice(voice);
    if (!v) return;
    // Only a playing voice is marked, but the call is recorded either way.
    if (v->playing) v->paused = true;
    calls_.push_back({Op::Pause, voice});
}

void RecordingAudioDevice::resume(VoiceId voice) {
    Voice* v = findVoice(voice);
    if (!v) return;
    v->paused = false;
    calls_.push_back({Op::Resume, voice});
}

bool RecordingAudioDevice::isPlaying(VoiceId voice) const {
    const Voice* v = findVoice(voice);
    // pauseAll() does not change this answer: it only holds back advance().
    return v && v->playing && !v->paused;
}

void RecordingAudioDevice::setVolume(VoiceId voice, float volume) {
    Voice* v = findVoice(voice);
    if (!v) return;
    v->params.volume = volume;
    Call c{Op::SetVolume, voice};
    // Just the changed value is copied into the record; the other fields of params keep their
    // defaults.
    c.params.volume = volume;
    calls_.push_back(c);
}

void RecordingAudioDevice::setPitch(VoiceId voice, float pitch) {
    Voice* v = findVoice(voice);
    if (!v) return;
    v->params.pitch = pitch;
    Call c{Op::SetPitch, voice};
    c.params.pitch = pitch;
    calls_.push_back(c);
}

void RecordingAudioDevice::setLoop(VoiceId voice, bool loop) {
    Voice* v = findVoice(voice);
    if (!v) return;
    v->params.loop = loop;
    Call c{Op::SetLoop, voice};
    c.params.loop = loop;
    calls_.push_back(c);
}

void RecordingAudioDevice::pauseAll() {
    // Kept apart from the voices' own flags, so a voice paused by itself is still paused after
    // resumeAll().
    globalPause_ = true;
    calls_.push_back({Op::PauseAll});
}

void RecordingAudioDevice::resumeAll() {
    globalPause_ = false;
    calls_.push_back({Op::ResumeAll});
}

}  // namespace lp
