#include "platform/sdl/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <limits>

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

}  // namespace

std::unique_ptr<OpenAlDevice> OpenAlDevice::create(std::string& error) {
    std::unique_ptr<OpenAlDevice> d(new OpenAlDevice());
    d->device_ = alcOpenDevice(nullptr);
    if (!d->device_) {
        error = "OpenAL could not open an output device";
        return nullptr;
    }
    d->context_ = alcCreateContext(d->device_, nullptr);
    if (!d->context_ || !alcMakeContextCurrent(d->context_)) {
        error = "OpenAL could not make a context on its device";
        return nullptr;  // the destructor closes what was opened
    }
    if (const ALCchar* name = alcGetString(d->device_, ALC_DEVICE_SPECIFIER)) d->deviceName_ = name;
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
        for (auto& [source, buffer] : voices_) {
            const ALuint s = source;
            alSourceStop(s);
            alDeleteSources(1, &s);
        }
        for (auto& [buffer, seconds] : clips_) {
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
    auto wav = loadWavFile(path, error);
    if (!wav) return 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0) {
        error = "OpenAL has no buffer left for '" + path + "'";
        return 0;
    }
    alBufferData(buffer, formatOf(*wav), wav->samples.data(),
                 static_cast<ALsizei>(wav->samples.size()), wav->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        error = "OpenAL refused the samples of '" + path + "'";
        return 0;
    }
    clips_[buffer] = wav->duration();
    return buffer;
}

void OpenAlDevice::unloadClip(ClipId clip) {
    if (!clips_.count(clip)) return;
    // A buffer still queued on a source cannot be deleted: take it off first.
    for (auto& [source, buffer] : voices_) {
        if (buffer != clip) continue;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        buffer = 0;
    }
    const ALuint b = clip;
    alDeleteBuffers(1, &b);
    clips_.erase(clip);
}

float OpenAlDevice::clipDuration(ClipId clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? 0.0f : it->second;
}

VoiceId OpenAlDevice::createVoice() {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) return 0;  // out of sources
    // Sounds are flat effects: no distance attenuation, at the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    voices_[source] = 0;
    return source;
}

void OpenAlDevice::destroyVoice(VoiceId voice) {
    if (!knownVoice(voice)) return;
    const ALuint s = voice;
    alSourceStop(s);
    alDeleteSources(1, &s);
    voices_.erase(voice);
    heldByGlobalPause_.erase(voice);
}

void OpenAlDevice::wakeFromIdle() {
    silentSince_ = -1;
    if (!idleSuspended_) return;
    idleSuspended_ = false;
    // Under the global pause the device stays paused until resumeAll.
    if (!globalPause_ && deviceResume_) deviceResume_(device_);
}

double OpenAlDevice::settle(double now) {
    // Long enough that a burst of short sounds keeps the device awake between them.
    constexpr double kQuietBeforePause = 1.0;
    constexpr double kLookAgain = 1.0;  // while a sound plays (music loops for ever)
    if (idleSuspended_ || !devicePause_) return std::numeric_limits<double>::infinity();
    for (const auto& [source, buffer] : voices_) {
        if (sourceState(source) == AL_PLAYING || heldByGlobalPause_.count(source)) {
            silentSince_ = -1;
            return kLookAgain;
        }
    }
    if (silentSince_ < 0) silentSince_ = now;
    const double quiet = now - silentSince_;
    if (quiet < kQuietBeforePause) return kQuietBeforePause - quiet;
    idleSuspended_ = true;
    if (!globalPause_) devicePause_(device_);
    return std::numeric_limits<double>::infinity();
}

void OpenAlDevice::play(VoiceId voice, ClipId clip, const VoiceParams& params) {
    if (!knownVoice(voice) || !clips_.count(clip)) return;
    wakeFromIdle();
    alSourceStop(voice);  // rewinds, so play always starts from the beginning
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(clip));
    voices_[voice] = clip;
    alSourcef(voice, AL_GAIN, std::clamp(params.volume, 0.0f, 1.0f));
    alSourcef(voice, AL_PITCH, params.pitch > 0 ? params.pitch : 1.0f);
    alSourcei(voice, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(voice);
    if (globalPause_ && !devicePause_) {
        // Without the device pause, a voice started under the global pause waits for resumeAll.
        alSourcePause(voice);
        heldByGlobalPause_.insert(voice);
    }
}

void OpenAlDevice::stop(VoiceId voice) {
    if (!knownVoice(voice)) return;
    alSourceStop(voice);
    heldByGlobalPause_.erase(voice);
}

void OpenAlDevice::pause(VoiceId voice) {
    if (!knownVoice(voice)) return;
    if (heldByGlobalPause_.erase(voice)) return;  // already paused; now by its own request
    if (sourceState(voice) == AL_PLAYING) alSourcePause(voice);
}

void OpenAlDevice::resume(VoiceId voice) {
    if (!knownVoice(voice) || heldByGlobalPause_.count(voice)) return;
    if (sourceState(voice) != AL_PAUSED) return;
    wakeFromIdle();
    if (globalPause_ && !devicePause_) {
        heldByGlobalPause_.insert(voice);  // resumes with everything else
        return;
    }
    alSourcePlay(voice);
}

bool OpenAlDevice::isPlaying(VoiceId voice) const {
    if (!knownVoice(voice)) return false;
    if (heldByGlobalPause_.count(voice)) return true;
    return sourceState(voice) == AL_PLAYING;
}

void OpenAlDevice::setVolume(VoiceId voice, float volume) {
    if (knownVoice(voice)) alSourcef(voice, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenAlDevice::setPitch(VoiceId voice, float pitch) {
    if (knownVoice(voice) && pitch > 0 && std::isfinite(pitch)) alSourcef(voice, AL_PITCH, pitch);
}

void OpenAlDevice::setLoop(VoiceId voice, bool loop) {
    if (knownVoice(voice)) alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlDevice::pauseAll() {
    if (globalPause_) return;
    globalPause_ = true;
    if (devicePause_) {
        if (!idleSuspended_) devicePause_(device_);
        return;
    }
    for (auto& [source, buffer] : voices_) {
        if (sourceState(source) != AL_PLAYING) continue;
        alSourcePause(source);
        heldByGlobalPause_.insert(source);
    }
}

void OpenAlDevice::resumeAll() {
    if (!globalPause_) return;
    globalPause_ = false;
    if (deviceResume_) {
        if (!idleSuspended_) deviceResume_(device_);  // an idle device sleeps on
        return;
    }
    for (VoiceId source : heldByGlobalPause_) alSourcePlay(source);
    heldByGlobalPause_.clear();
}

VoiceParams OpenAlDevice::sourceParams(VoiceId voice) const {
    VoiceParams p;
    if (!knownVoice(voice)) return p;
    ALint loop = AL_FALSE;
    alGetSourcef(voice, AL_GAIN, &p.volume);
    alGetSourcef(voice, AL_PITCH, &p.pitch);
    alGetSourcei(voice, AL_LOOPING, &loop);
    p.loop = loop == AL_TRUE;
    return p;
}

ClipId OpenAlDevice::sourceClip(VoiceId voice) const {
    if (!knownVoice(voice)) return 0;
    ALint buffer = 0;
    alGetSourcei(voice, AL_BUFFER, &buffer);
    return static_cast<ClipId>(buffer);
}

float OpenAlDevice::playPosition(VoiceId voice) const {
    if (!knownVoice(voice)) return 0;
    float seconds = 0;
    alGetSourcef(voice, AL_SEC_OFFSET, &seconds);
    return seconds;
}

}  // namespace lp
