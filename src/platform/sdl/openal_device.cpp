#include "platform/sdl/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include <spdlog/logger.h>

#include "platform/device.h"

namespace lp {

namespace {

ALenum formatOf(const WavData& wav) {
    if (wav.channels == 1) return wav.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return wav.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

ALint sourceState(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Decoding work per settle() call: small enough that a frame never notices it.
constexpr double kDecodeSlice = 0.003;
constexpr std::size_t kDecodeFrames = 4096;  // sample frames between looks at the clock

// A header's length is believed up to this many seconds: a damaged file's claim of hours
// must not become a buffer of gigabytes before a sample is decoded.
constexpr double kLongestClaimedSeconds = 600.0;

// The mixer's buffer mapping: the same bits in its experimental and final forms.
constexpr unsigned kMapRead = 0x1, kMapWrite = 0x2, kMapPersistent = 0x4;

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void OpenAlDevice::useMixerConfig(const std::filesystem::path& file) {
#ifdef __EMSCRIPTEN__
    (void)file;  // the browser's OpenAL has no config file
#else
    const char* chosen = std::getenv("ALSOFT_CONF");
    if (chosen && *chosen) return;  // the player's own
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return;
    setenv("ALSOFT_CONF", file.c_str(), 1);
#endif
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::create(std::string& error, Streaming streaming) {
    std::unique_ptr<OpenAlDevice> d(new OpenAlDevice());
    streaming.bufferSeconds = std::max(streaming.bufferSeconds, 0.01f);
    streaming.buffers = std::max(streaming.buffers, 2);
    d->streaming_ = streaming;
    d->device_ = alcOpenDevice(nullptr);
    if (!d->device_) {
        error = "OpenAL could not open an output device";
        return nullptr;
    }
    std::vector<ALCint> attributes;
#ifndef __EMSCRIPTEN__
    // The browser's OpenAL refuses attributes it does not know; there Web Audio mixes anyway.
    // Here: the music's rate, about 14 mixes a second (newer OpenAL Soft reads ALC_REFRESH;
    // 1.19 takes the period from the config, see useMixerConfig), no effect sends, no HRTF
    // (every sound plays at the listener) and no output limiter (the mix stays under 0 dBFS).
    attributes = {ALC_FREQUENCY, kMixRate, ALC_REFRESH, 14, ALC_MAX_AUXILIARY_SENDS, 0};
    if (alcIsExtensionPresent(d->device_, "ALC_SOFT_HRTF"))
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    if (alcIsExtensionPresent(d->device_, "ALC_SOFT_output_limiter"))
        attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
#endif
    attributes.push_back(0);
    d->context_ = alcCreateContext(d->device_, attributes.data());
    if (!d->context_) d->context_ = alcCreateContext(d->device_, nullptr);  // a pickier driver
    if (!d->context_ || !alcMakeContextCurrent(d->context_)) {
        error = "OpenAL could not make a context on its device";
        return nullptr;  // the destructor closes what was opened
    }
    if (const ALCchar* name = alcGetString(d->device_, ALC_DEVICE_SPECIFIER)) d->deviceName_ = name;
    ALCint rate = 0, refresh = 0;
    alcGetIntegerv(d->device_, ALC_FREQUENCY, 1, &rate);
    alcGetIntegerv(d->device_, ALC_REFRESH, 1, &refresh);
    d->mixRate_ = rate;
    if (refresh > 0) d->updateSeconds_ = 1.0 / refresh;
#ifndef __EMSCRIPTEN__
    d->compactLoops_ = streaming.compact;
    if (alIsExtensionPresent("AL_SOFT_map_buffer") || alIsExtensionPresent("AL_SOFTX_map_buffer")) {
        d->bufferStorage_ =
            reinterpret_cast<decltype(d->bufferStorage_)>(alGetProcAddress("alBufferStorageSOFT"));
        d->mapBuffer_ =
            reinterpret_cast<decltype(d->mapBuffer_)>(alGetProcAddress("alMapBufferSOFT"));
        d->unmapBuffer_ =
            reinterpret_cast<decltype(d->unmapBuffer_)>(alGetProcAddress("alUnmapBufferSOFT"));
        if (!d->bufferStorage_ || !d->mapBuffer_ || !d->unmapBuffer_) {
            d->bufferStorage_ = nullptr;
            d->mapBuffer_ = nullptr;
            d->unmapBuffer_ = nullptr;
        }
    }
#endif
    if (alcIsExtensionPresent(d->device_, "ALC_SOFT_pause_device")) {
        d->devicePause_ = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
            alcGetProcAddress(d->device_, "alcDevicePauseSOFT"));
        d->deviceResume_ = reinterpret_cast<LPALCDEVICERESUMESOFT>(
            alcGetProcAddress(d->device_, "alcDeviceResumeSOFT"));
        if (!d->devicePause_ || !d->deviceResume_) d->devicePause_ = d->deviceResume_ = nullptr;
    }
    return d;
}

OpenAlDevice::~OpenAlDevice() {
    if (context_) {
        alcMakeContextCurrent(context_);
        // Let the output fade before the sources stop: a voice cut mid-wave clicks. OpenAL
        // Soft ramps a gain change over one mix, so two periods are enough.
        if (!paused_) {
            bool playing = !dying_.empty();
            for (const auto& [id, voice] : voices_)
                playing = playing || sourceState(voice.source) == AL_PLAYING;
            if (playing) {
                setOutputGain(0.0f);
                std::this_thread::sleep_for(std::chrono::duration<double>(2.0 * updateSeconds_));
            }
        }
        for (auto& d : dying_) dropStream(d.source, std::move(d.stream));
        for (const auto& d : dying_) alDeleteSources(1, &d.source);
        for (auto& [id, voice] : voices_) {
            dropStream(voice.source, std::move(voice.stream));
            alDeleteSources(1, &voice.source);
        }
        for (auto& [buffer, clip] : clips_) {
            unmap(buffer, clip);
            const ALuint b = buffer;
            alDeleteBuffers(1, &b);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
}

ClipId OpenAlDevice::loadClip(const std::string& /*name*/, const std::string& path,
                              std::string& error) {
    auto bytes = readSoundFile(path, error);
    if (!bytes) return 0;
    auto decoder = SoundDecoder::open(std::move(*bytes), error);
    if (!decoder) {
        error = path + ": " + error;
        return 0;
    }
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0) {
        error = "OpenAL has no buffer left for '" + path + "'";
        return 0;
    }
    Clip& clip = clips_[buffer];
    clip.path = path;
    clip.seconds = decoder->info().duration;
    if (!decoder->done() && clip.seconds > streaming_.longerThan) {
        // Read again when played: kept, its bytes would be memory nobody hears.
        clip.compact = compactLoops_;
        clip.streamed = !clip.compact;
        return buffer;
    }
    clip.decoder = std::move(decoder);
    if (clip.decoder->done()) {
        // A WAV is decoded already: hand it over now.
        if (!decode(buffer, clip, -1)) {
            error = "OpenAL refused the samples of '" + path + "'";
            clips_.erase(buffer);
            alDeleteBuffers(1, &buffer);
            return 0;
        }
    }
    // An effect keeps its compressed bytes until it is first played, and decodes then (a
    // millisecond or two): the sounds a screen never plays cost no samples.
    return buffer;
}

bool OpenAlDevice::reopen(Clip& clip) {
    if (clip.decoder) return true;
    std::string error;
    auto bytes = readSoundFile(clip.path, error);
    clip.decoder = bytes ? SoundDecoder::open(std::move(*bytes), error) : nullptr;
    if (clip.decoder) return true;
    clip.broken = true;
    debugLog().warn("audio: '{}' cannot be read again ({}); it stays silent", clip.path, error);
    return false;
}

bool OpenAlDevice::decode(ClipId id, Clip& clip, double budget) {
    if (clip.ready) return true;
    if (clip.broken || !clip.decoder) return false;
    const double until = seconds() + budget;
    std::string error;
    if (clip.compact) {
        const SoundInfo info = clip.decoder->info();
        // Straight into the mixer's own storage where it lends it; else gathered here first.
        if (!clip.mapped && clip.pcm.empty() && !mapStorage(id, clip))
            clip.pcm.reserve(static_cast<std::size_t>(
                std::ceil(std::min(double(info.duration), kLongestClaimedSeconds) *
                          info.sampleRate) *
                info.channels));
        std::vector<std::int16_t> pcm;
        bool finished = false, overrun = false;
        while (clip.decoder->read(kDecodeFrames, false, pcm, error)) {
            if (pcm.empty()) {
                finished = true;
                break;
            }
            if (clip.mapped) {
                overrun = clip.written + pcm.size() > clip.mappedSamples;
                if (overrun) break;
                std::copy(pcm.begin(), pcm.end(), clip.mapped + clip.written);
                clip.written += pcm.size();
            } else {
                clip.pcm.insert(clip.pcm.end(), pcm.begin(), pcm.end());
            }
            if (budget >= 0 && seconds() >= until) return false;  // more next time
        }
        if (clip.mapped && error.empty() && (overrun || clip.written != clip.mappedSamples)) {
            // The header's length was not the stream's: the plain way, from the start, so the
            // loop's seam stays the file's own.
            unmap(id, clip);
            clip.unmappable = true;
            clip.decoder.reset();
            if (reopen(clip)) return decode(id, clip, budget);
            error = "it cannot be read again";
        }
        if (clip.mapped && error.empty()) {
            alGetError();
            unmapBuffer_(id);
            clip.mapped = nullptr;
            clip.ready = alGetError() == AL_NO_ERROR;
            if (!clip.ready) error = "OpenAL refused the samples";
        }
        unmap(id, clip);  // a damaged stream: the buffer goes back to empty
        if (finished && !clip.ready && clip.pcm.empty() && error.empty())
            error = "the stream holds no samples";
        if (finished && !clip.ready && error.empty()) {
            alGetError();
            alBufferData(
                id, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, clip.pcm.data(),
                static_cast<ALsizei>(clip.pcm.size() * sizeof(std::int16_t)), info.sampleRate);
            if (alGetError() == AL_NO_ERROR)
                clip.ready = true;
            else
                error = "OpenAL refused the samples";
        }
        clip.pcm = {};  // the mixer has its own copy
        // The decoder goes too: played again later, the clip is read again.
    } else {
        while (!clip.decoder->done()) {
            if (!clip.decoder->step(kDecodeFrames, error)) break;
            if (budget >= 0 && seconds() >= until) return false;  // more next time
        }
        if (clip.decoder->done() && error.empty()) {
            const WavData pcm = clip.decoder->take();
            alGetError();
            alBufferData(id, formatOf(pcm), pcm.samples.data(),
                         static_cast<ALsizei>(pcm.samples.size()), pcm.sampleRate);
            if (alGetError() == AL_NO_ERROR) {
                clip.ready = true;
                clip.seconds = pcm.duration();
            } else {
                error = "OpenAL refused the samples";
            }
        }
    }
    clip.decoder.reset();
    std::erase(decodeQueue_, id);
    if (!clip.ready) {
        clip.broken = true;
        debugLog().warn("audio: '{}' did not decode ({}); it stays silent", clip.path, error);
        // Looping voices that waited for it stay silent too.
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            it = voices_[*it].clip == id ? waiting_.erase(it) : std::next(it);
        }
        return false;
    }
    startWaiting(id);
    return true;
}

bool OpenAlDevice::mapStorage(ClipId id, Clip& clip) {
    if (!bufferStorage_ || clip.unmappable || !clip.decoder) return false;
    const SoundInfo info = clip.decoder->info();
    const auto samples = info.frames * static_cast<std::uint64_t>(std::max(info.channels, 1));
    if (samples == 0 || double(info.frames) > kLongestClaimedSeconds * info.sampleRate ||
        samples * sizeof(std::int16_t) >
            static_cast<std::uint64_t>(std::numeric_limits<ALsizei>::max()))
        return false;
    const auto bytes = static_cast<ALsizei>(samples * sizeof(std::int16_t));
    const ALenum format = info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alGetError();
    // Readable too, also while a source plays it, so that a test can hear what it holds.
    bufferStorage_(id, format, nullptr, bytes, info.sampleRate,
                   kMapRead | kMapWrite | kMapPersistent);
    if (alGetError() != AL_NO_ERROR) return false;
    void* at = mapBuffer_(id, 0, bytes, kMapWrite);
    if (alGetError() != AL_NO_ERROR || !at) {
        const ALint silence = 0;
        alBufferData(id, AL_FORMAT_MONO16, &silence, 0, info.sampleRate);
        return false;
    }
    clip.mapped = static_cast<std::int16_t*>(at);
    clip.mappedSamples = static_cast<std::size_t>(samples);
    clip.written = 0;
    return true;
}

void OpenAlDevice::unmap(ClipId id, Clip& clip) {
    if (!clip.mapped) return;
    unmapBuffer_(id);
    clip.mapped = nullptr;
    clip.written = clip.mappedSamples = 0;
    if (clip.ready) return;
    // Half decoded: its storage goes until it is played again.
    const ALint silence = 0;
    alGetError();
    alBufferData(id, AL_FORMAT_MONO16, &silence, 0, mixRate_ > 0 ? mixRate_ : kMixRate);
}

bool OpenAlDevice::ensureDecoded(ClipId id) {
    auto it = clips_.find(id);
    return it != clips_.end() && decode(id, it->second, -1);
}

void OpenAlDevice::decodeAll() {
    while (!decodeQueue_.empty()) ensureDecoded(decodeQueue_.front());
}

void OpenAlDevice::releaseUnheld() {
    if (!recheckHeld_) return;
    recheckHeld_ = false;
    auto holds = [](ALuint source, ClipId id) {
        ALint buffer = 0;
        alGetSourcei(source, AL_BUFFER, &buffer);
        return static_cast<ClipId>(buffer) == id;
    };
    for (auto& [id, clip] : clips_) {
        if (!clip.compact || clip.broken || (!clip.ready && !clip.decoder)) continue;
        bool held = false;
        for (const auto& [v, voice] : voices_)
            held = held || holds(voice.source, id) || (waiting_.count(v) && voice.clip == id);
        for (const auto& d : dying_) held = held || holds(d.source, id);
        if (held) continue;
        if (clip.ready) {
            // An empty buffer: the loop's bytes go until it is played again.
            const ALint silence = 0;
            alGetError();
            alBufferData(id, AL_FORMAT_MONO16, &silence, 0, mixRate_ > 0 ? mixRate_ : kMixRate);
            if (alGetError() != AL_NO_ERROR) continue;
            clip.ready = false;
        } else {
            // Still decoding for a voice that has since moved on.
            clip.decoder.reset();
            clip.pcm = {};
            unmap(id, clip);
            std::erase(decodeQueue_, id);
        }
    }
}

void OpenAlDevice::startWaiting(ClipId id) {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (voices_[*it].clip != id) {
            ++it;
            continue;
        }
        const VoiceId voice = *it;
        it = waiting_.erase(it);
        start(voice);
    }
}

void OpenAlDevice::unloadClip(ClipId clip) {
    if (!clips_.count(clip)) return;
    // A buffer still queued on a source cannot be deleted: take it off first, after a fade
    // where it sounds (the runtime lets its clips go at the end while the music plays).
    bool sounding = false;
    for (auto& [id, voice] : voices_) {
        if (voice.clip != clip || paused_ || sourceState(voice.source) != AL_PLAYING) continue;
        alSourcef(voice.source, AL_GAIN, 0.0f);
        sounding = true;
    }
    if (sounding) std::this_thread::sleep_for(std::chrono::duration<double>(2.0 * updateSeconds_));
    for (auto& [id, voice] : voices_) {
        if (voice.clip != clip) continue;
        dropStream(voice.source, std::move(voice.stream));
        alSourcei(voice.source, AL_BUFFER, 0);
        waiting_.erase(id);
        voice.clip = 0;
    }
    unmap(clip, clips_[clip]);
    const ALuint b = clip;
    alDeleteBuffers(1, &b);
    clips_.erase(clip);
    std::erase(decodeQueue_, clip);
}

float OpenAlDevice::clipDuration(ClipId clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? 0.0f : it->second.seconds;
}

unsigned OpenAlDevice::newSource() {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) return 0;  // out of sources
    // Sounds are flat effects: no distance attenuation, at the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    return source;
}

void OpenAlDevice::dropStream(unsigned source, std::unique_ptr<Stream> stream) {
    alSourceStop(source);
    if (!stream) return;
    alSourcei(source, AL_BUFFER, 0);  // a stopped source lets go of its whole queue
    alDeleteBuffers(static_cast<ALsizei>(stream->buffers.size()), stream->buffers.data());
}

void OpenAlDevice::silence(Voice& voice) {
    if (paused_ || sourceState(voice.source) != AL_PLAYING) {
        dropStream(voice.source, std::move(voice.stream));
        return;
    }
    // Cut mid-wave it would click. OpenAL Soft ramps a gain change over one mix: the sounding
    // source fades to nothing and goes two mixes later; the voice carries on with a fresh one.
    const ALuint fresh = newSource();
    if (fresh == 0) {
        // No source to spare: stop it the plain way.
        dropStream(voice.source, std::move(voice.stream));
        return;
    }
    ALfloat gain = 1.0f, pitch = 1.0f;
    ALint loop = AL_FALSE;
    alGetSourcef(voice.source, AL_GAIN, &gain);
    alGetSourcef(voice.source, AL_PITCH, &pitch);
    alGetSourcei(voice.source, AL_LOOPING, &loop);
    alSourcef(fresh, AL_GAIN, gain);
    alSourcef(fresh, AL_PITCH, pitch);
    alSourcei(fresh, AL_LOOPING, loop);
    alSourcef(voice.source, AL_GAIN, 0.0f);
    alSourcei(voice.source, AL_LOOPING, AL_FALSE);
    dying_.push_back({voice.source, seconds() + 2.0 * updateSeconds_, std::move(voice.stream)});
    voice.source = fresh;
}

VoiceId OpenAlDevice::createVoice() {
    const ALuint source = newSource();
    if (source == 0) return 0;
    const VoiceId id = nextVoice_++;
    voices_[id] = {source, 0};
    return id;
}

void OpenAlDevice::destroyVoice(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    const ALuint source = it->second.source;
    if (!paused_ && sourceState(source) == AL_PLAYING) {
        // Let go while it sounds: fade it out first, as silence() does.
        alSourcef(source, AL_GAIN, 0.0f);
        alSourcei(source, AL_LOOPING, AL_FALSE);
        dying_.push_back({source, seconds() + 2.0 * updateSeconds_, std::move(it->second.stream)});
    } else {
        dropStream(source, std::move(it->second.stream));
        alDeleteSources(1, &source);
    }
    voices_.erase(it);
    waiting_.erase(voice);
    heldByGlobalPause_.erase(voice);
    recheckHeld_ = true;
}

void OpenAlDevice::applyDevicePause() {
    if (!devicePause_) return;
    const bool want = globalPause_ || idleSuspended_ || hiddenState_ == Hidden::paused;
    if (want == paused_) return;
    paused_ = want;
    if (want)
        devicePause_(device_);
    else
        deviceResume_(device_);
}

void OpenAlDevice::setOutputGain(float gain) {
    alListenerf(AL_GAIN, gain);
}

void OpenAlDevice::wakeFromIdle() {
    silentSince_ = -1;
    if (!idleSuspended_) return;
    idleSuspended_ = false;
    applyDevicePause();  // under the global pause or while hidden it stays paused
}

double OpenAlDevice::settle(double now, bool hidden) {
    // Long enough that a burst of short sounds keeps the device awake between them.
    constexpr double kQuietBeforePause = 1.0;
    constexpr double kLookAgain = 1.0;  // while a sound plays (music loops for ever)
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double wait = kInfinity;

    if (!dying_.empty()) {
        const double t = seconds();
        std::erase_if(dying_, [this, t](Dying& d) {
            if (d.until > t) return false;
            dropStream(d.source, std::move(d.stream));
            alDeleteSources(1, &d.source);
            recheckHeld_ = true;
            return true;
        });
        if (!dying_.empty()) wait = 2.0 * updateSeconds_;
    }

    // Streams first: a buffer played out is refilled with the next second of the sound.
    for (auto& [id, voice] : voices_) {
        if (!voice.stream) continue;
        pump(voice);
        const Stream& st = *voice.stream;
        if (st.ended || paused_ || sourceState(voice.source) != AL_PLAYING) continue;
        // Filling up after a start, or back when the next buffer has played out.
        wait = std::min(wait, st.spare.empty() ? double(streaming_.bufferSeconds) : 0.001);
    }

    releaseUnheld();
    // Loops played before their samples were ready, a slice at a time.
    if (!decodeQueue_.empty()) {
        // Not on the first look, which comes before the first frame: that frame waits for it.
        if (looked_) {
            const ClipId id = decodeQueue_.front();
            decode(id, clips_[id], kDecodeSlice);
        }
        if (!decodeQueue_.empty()) wait = 0.001;  // come back soon, after the frame
    }
    looked_ = true;

    // The window out of sight: fade the output out over two mixes, then pause the device.
    if (hidden && hiddenState_ == Hidden::no) {
        hiddenState_ = Hidden::fading;
        hiddenSince_ = now;
        setOutputGain(0.0f);
    }
    if (hidden && hiddenState_ == Hidden::fading) {
        const double left = hiddenSince_ + 2.0 * updateSeconds_ - now;
        if (left > 0) return std::min(wait, left);
        hiddenState_ = Hidden::paused;
        applyDevicePause();
    }
    if (!hidden && hiddenState_ != Hidden::no) {
        hiddenState_ = Hidden::no;
        applyDevicePause();
        setOutputGain(1.0f);  // ramped over the first mix: no click when it comes back
    }
    if (hidden) return wait;

    if (idleSuspended_ || !devicePause_) return wait;
    bool sounding = false, mayEnd = false;
    for (const auto& [id, voice] : voices_) {
        const bool playing = sourceState(voice.source) == AL_PLAYING;
        if (!playing && !heldByGlobalPause_.count(id) && !waiting_.count(id)) continue;
        sounding = true;
        // A looping buffer plays until told otherwise, and every telling comes through here:
        // nothing to look at until then (a still screen with its music sleeps through).
        ALint loop = AL_FALSE;
        if (playing && !voice.stream) alGetSourcei(voice.source, AL_LOOPING, &loop);
        mayEnd = mayEnd || loop != AL_TRUE;
    }
    if (sounding) {
        silentSince_ = -1;
        return mayEnd ? std::min(wait, kLookAgain) : wait;
    }
    if (silentSince_ < 0) silentSince_ = now;
    if (!dying_.empty()) return wait;  // a fade still to be mixed: pausing now would cut it
    const double quiet = now - silentSince_;
    if (quiet < kQuietBeforePause) return std::min(wait, kQuietBeforePause - quiet);
    idleSuspended_ = true;
    applyDevicePause();
    return wait;
}

void OpenAlDevice::start(VoiceId id) {
    const Voice& voice = voices_[id];
    if (!voice.stream) alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(voice.clip));
    alSourcePlay(voice.source);
    if (globalPause_ && !devicePause_) {
        // Without the device pause, a voice started under the global pause waits for resumeAll.
        alSourcePause(voice.source);
        heldByGlobalPause_.insert(id);
    }
}

void OpenAlDevice::play(VoiceId id, ClipId clip, const VoiceParams& params) {
    auto c = clips_.find(clip);
    Voice* voice = find(id);
    if (!voice || c == clips_.end() || c->second.broken) return;
    wakeFromIdle();
    recheckHeld_ = true;
    silence(*voice);  // play always starts from the beginning
    waiting_.erase(id);
    heldByGlobalPause_.erase(id);
    voice->clip = clip;
    const ALuint s = voice->source;
    alSourcef(s, AL_GAIN, std::clamp(params.volume, 0.0f, 1.0f));
    alSourcef(s, AL_PITCH, params.pitch > 0 ? params.pitch : 1.0f);
    if (c->second.streamed) {
        alSourcei(s, AL_LOOPING, AL_FALSE);
        if (startStream(*voice, params.loop)) start(id);
        return;
    }
    alSourcei(s, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
    if (!c->second.ready) {
        if (c->second.compact && !reopen(c->second)) return;
        if (params.loop || c->second.compact) {
            // A loop can start a moment late (and a long clip cannot be decoded within a
            // frame): its clip goes first in the queue.
            std::erase(decodeQueue_, clip);
            decodeQueue_.push_front(clip);
            waiting_.insert(id);
            return;
        }
        // An effect cannot: decode it now (a short one takes a millisecond or so).
        if (!ensureDecoded(clip)) return;
    }
    start(id);
}

void OpenAlDevice::stop(VoiceId id) {
    Voice* voice = find(id);
    if (!voice) return;
    silence(*voice);
    // A stopped source lets go of its clip, so that a long one's buffer can be emptied.
    if (!voice->stream && sourceState(voice->source) != AL_PLAYING)
        alSourcei(voice->source, AL_BUFFER, 0);
    waiting_.erase(id);
    heldByGlobalPause_.erase(id);
    recheckHeld_ = true;
}

void OpenAlDevice::pause(VoiceId id) {
    Voice* voice = find(id);
    if (!voice) return;
    if (waiting_.erase(id)) return;  // it never started: nothing to resume
    if (voice->stream) voice->stream->paused = true;
    if (heldByGlobalPause_.erase(id)) return;  // already paused; now by its own request
    if (sourceState(voice->source) == AL_PLAYING) alSourcePause(voice->source);
}

void OpenAlDevice::resume(VoiceId id) {
    Voice* voice = find(id);
    if (!voice || heldByGlobalPause_.count(id)) return;
    Stream* st = voice->stream.get();
    if (st && st->paused && sourceState(voice->source) == AL_STOPPED) {
        // Paused while it had run dry: it plays on from the next settle().
        st->paused = false;
        wakeFromIdle();
        return;
    }
    if (sourceState(voice->source) != AL_PAUSED) return;
    if (st) st->paused = false;
    wakeFromIdle();
    if (globalPause_ && !devicePause_) {
        heldByGlobalPause_.insert(id);  // resumes with everything else
        return;
    }
    alSourcePlay(voice->source);
}

bool OpenAlDevice::isPlaying(VoiceId id) const {
    const Voice* voice = find(id);
    if (!voice) return false;
    if (heldByGlobalPause_.count(id) || waiting_.count(id)) return true;
    const ALint state = sourceState(voice->source);
    if (state == AL_PLAYING) return true;
    // A stream that ran dry plays on from the next settle().
    const Stream* st = voice->stream.get();
    return st && state == AL_STOPPED && !st->paused && !(st->ended && st->queued.empty());
}

void OpenAlDevice::setVolume(VoiceId id, float volume) {
    if (const Voice* v = find(id)) alSourcef(v->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenAlDevice::setPitch(VoiceId id, float pitch) {
    const Voice* v = find(id);
    if (v && pitch > 0 && std::isfinite(pitch)) alSourcef(v->source, AL_PITCH, pitch);
}

void OpenAlDevice::setLoop(VoiceId id, bool loop) {
    Voice* v = find(id);
    if (!v) return;
    if (v->stream)
        v->stream->loop = loop;  // from the next buffer on
    else
        alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlDevice::pauseAll() {
    if (globalPause_) return;
    globalPause_ = true;
    if (devicePause_) {
        applyDevicePause();
        return;
    }
    for (auto& [id, voice] : voices_) {
        if (sourceState(voice.source) != AL_PLAYING) continue;
        alSourcePause(voice.source);
        heldByGlobalPause_.insert(id);
    }
}

void OpenAlDevice::resumeAll() {
    if (!globalPause_) return;
    globalPause_ = false;
    if (deviceResume_) {
        applyDevicePause();  // an idle or hidden device sleeps on
        return;
    }
    for (VoiceId id : heldByGlobalPause_) alSourcePlay(voices_[id].source);
    heldByGlobalPause_.clear();
}

VoiceParams OpenAlDevice::sourceParams(VoiceId id) const {
    VoiceParams p;
    const Voice* v = find(id);
    if (!v) return p;
    ALint loop = AL_FALSE;
    alGetSourcef(v->source, AL_GAIN, &p.volume);
    alGetSourcef(v->source, AL_PITCH, &p.pitch);
    alGetSourcei(v->source, AL_LOOPING, &loop);
    p.loop = v->stream ? v->stream->loop : loop == AL_TRUE;
    return p;
}

ClipId OpenAlDevice::sourceClip(VoiceId id) const {
    const Voice* v = find(id);
    if (!v) return 0;
    if (v->stream) return v->stream->queued.empty() ? 0 : v->clip;
    ALint buffer = 0;
    alGetSourcei(v->source, AL_BUFFER, &buffer);
    return static_cast<ClipId>(buffer);
}

float OpenAlDevice::playPosition(VoiceId id) const {
    const Voice* v = find(id);
    if (!v) return 0;
    if (const Stream* st = v->stream.get()) {
        ALint offset = 0;  // into the oldest queued buffer
        alGetSourcei(v->source, AL_SAMPLE_OFFSET, &offset);
        const std::size_t at = st->played + static_cast<std::size_t>(std::max(offset, 0));
        return st->frames ? static_cast<float>(at % st->frames) / static_cast<float>(st->rate)
                          : 0.0f;
    }
    float seconds = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

std::size_t OpenAlDevice::streamBytes(VoiceId id) const {
    const Voice* v = find(id);
    return v && v->stream ? v->stream->bytes : 0;
}

std::size_t OpenAlDevice::clipBytes(ClipId id) const {
    auto it = clips_.find(id);
    if (it == clips_.end() || !it->second.ready) return 0;
    ALint size = 0;
    alGetBufferi(static_cast<ALuint>(id), AL_SIZE, &size);
    return static_cast<std::size_t>(std::max(size, 0));
}

std::vector<std::int16_t> OpenAlDevice::clipSamples(ClipId id) const {
    auto it = clips_.find(id);
    if (it == clips_.end() || !it->second.ready || !mapBuffer_) return {};
    ALint size = 0;
    alGetBufferi(static_cast<ALuint>(id), AL_SIZE, &size);
    if (size <= 0) return {};
    alGetError();
    const void* at = mapBuffer_(static_cast<ALuint>(id), 0, size, kMapRead | kMapPersistent);
    if (alGetError() != AL_NO_ERROR || !at) return {};  // not stored readable
    const auto* first = static_cast<const std::int16_t*>(at);
    std::vector<std::int16_t> out(first, first + static_cast<std::size_t>(size) / 2);
    unmapBuffer_(static_cast<ALuint>(id));
    return out;
}

bool OpenAlDevice::startStream(Voice& voice, bool loop) {
    const Clip& clip = clips_[voice.clip];
    std::string error;
    auto bytes = readSoundFile(clip.path, error);
    auto decoder = bytes ? SoundDecoder::open(std::move(*bytes), error) : nullptr;
    if (!decoder) {
        debugLog().warn("audio: '{}' cannot be streamed ({}); it stays silent", clip.path, error);
        return false;
    }
    auto st = std::make_unique<Stream>();
    const SoundInfo info = decoder->info();
    st->format = info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    st->rate = info.sampleRate;
    st->frames = static_cast<std::size_t>(std::lround(double(info.duration) * info.sampleRate));
    st->loop = loop;
    st->decoder = std::move(decoder);
    st->buffers.resize(static_cast<std::size_t>(streaming_.buffers));
    alGetError();
    alGenBuffers(static_cast<ALsizei>(st->buffers.size()), st->buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        debugLog().warn("audio: no buffers left to stream '{}'; it stays silent", clip.path);
        return false;
    }
    st->spare.assign(st->buffers.rbegin(), st->buffers.rend());
    alSourcei(voice.source, AL_BUFFER, 0);  // a source that held a clip takes no queue
    // One buffer now, so it sounds at once; the rest over the next few settle() calls.
    if (!queueNext(voice.source, *st)) {
        alDeleteBuffers(static_cast<ALsizei>(st->buffers.size()), st->buffers.data());
        return false;
    }
    voice.stream = std::move(st);
    return true;
}

bool OpenAlDevice::queueNext(unsigned source, Stream& st) {
    if (st.ended || st.spare.empty()) return false;
    std::vector<std::int16_t> pcm;
    std::string error;
    const auto frames = static_cast<std::size_t>(
        std::max(1.0, std::round(double(streaming_.bufferSeconds) * st.rate)));
    if (!st.decoder->read(frames, st.loop, pcm, error)) {
        debugLog().warn("audio: a stream stopped ({})", error);
        st.ended = true;
        return false;
    }
    if (pcm.empty()) {
        st.ended = true;  // the sound is over
        return false;
    }
    const ALuint buffer = st.spare.back();
    alGetError();
    const auto bytes = static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t));
    alBufferData(buffer, st.format, pcm.data(), bytes, st.rate);
    alSourceQueueBuffers(source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        st.ended = true;
        return false;
    }
    st.spare.pop_back();
    const std::size_t channels = st.format == AL_FORMAT_MONO16 ? 1 : 2;
    st.queued.push_back(pcm.size() / channels);
    st.bytes = std::max(st.bytes, static_cast<std::size_t>(bytes) * st.buffers.size());
    return true;
}

void OpenAlDevice::pump(Voice& voice) {
    Stream& st = *voice.stream;
    ALint processed = 0;
    alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !st.queued.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(voice.source, 1, &buffer);
        if (buffer == 0) break;
        st.spare.push_back(buffer);
        st.played += st.queued.front();
        st.queued.pop_front();
    }
    // After a start, one buffer a call; after that the one or two played out since.
    const bool filling = st.queued.size() < 2;
    while (queueNext(voice.source, st) && !filling) {
    }
    const bool held = globalPause_ && !devicePause_;  // the fallback pause: not now
    if (sourceState(voice.source) == AL_STOPPED && !st.paused && !held && !st.queued.empty()) {
        // It ran dry (this came later than the queue lasts): on again, with a gap.
        ++underruns_;
        alSourcePlay(voice.source);
    }
}

}  // namespace lp
