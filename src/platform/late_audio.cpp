/*
 * Keeps its own table of clips and voices under its own ids and forwards calls to the real device
 * once one is attached. Voice calls record their state as well as forwarding it, so attach() can
 * rebuild on the real device what the game asked for earlier. attach() loads the clips before it
 * touches the voices, because a looping voice can start only when its clip has a real id. In both
 * tables a real id of 0 means there is nothing to forward to.
 */
#include "platform/late_audio.h"

#include <spdlog/spdlog.h>

#include "platform/device.h"

namespace lp {

void LateAudioDevice::attach(AudioDevice& device) {
    if (device_) return;
    device_ = &device;
    for (auto& [id, clip] : clips_) {
        std::string error;
        // A failed clip keeps its entry with a real id of 0, so an id the game already holds stays
        // known.
        clip.real = device.loadClip(clip.name, clip.path, error);
        if (clip.real == 0)
            debugLog().warn("audio: clip '{}' did not load ({}); it stays silent", clip.name,
                            error.empty() ? "unknown error" : error);
    }
    if (pausedAll_) device.pauseAll();
    for (auto& [id, voice] : voices_) attachVoice(voice);
}

// A one-shot voice gets its real voice and settings but no sound: it already counted as finished.
// Only a loop that is still playing starts, and a paused one is started and then paused, so that
// resume() has something to carry on.
void LateAudioDevice::attachVoice(Voice& v) {
    v.real = device_->createVoice();
    if (v.real == 0) return;
    device_->setVolume(v.real, v.params.volume);
    device_->setPitch(v.real, v.params.pitch);
    device_->setLoop(v.real, v.params.loop);
    if (!v.playing || !v.params.loop) return;
    const ClipId clip = realClip(v.clip);
    if (clip == 0) return;
    device_->play(v.real, clip, v.params);
    if (v.paused) device_->pause(v.real);
}

ClipId LateAudioDevice::realClip(ClipId clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? 0 : it->second.real;
}

VoiceId LateAudioDevice::realVoice(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0 : it->second.real;
}

// Before attach() this succeeds for any file and leaves error alone; a bad file shows up only in
// attach(). Afterwards a refused clip returns 0 and is not stored.
ClipId LateAudioDevice::loadClip(const std::string& name, const std::string& path,
                                 std::string& error) {
    Clip clip{name, path, 0};
    if (device_) {
        clip.real = device_->loadClip(name, path, error);
        if (clip.real == 0) return 0;
    }
    const ClipId id = nextClip_++;
    clips_.emplace(id, std::move(clip));
    return id;
}

// Ids are not handed out twice, so a voice still holding this one finds no clip in realClip() and
// starts nothing at attach().
void LateAudioDevice::unloadClip(ClipId clip) {
    auto it = clips_.find(clip);
    if (it == clips_.end()) return;
    if (device_ && it->second.real) device_->unloadClip(it->second.real);
    clips_.erase(it);
}

float LateAudioDevice::clipDuration(ClipId clip) const {
    // Unknown (0) until the real device has read the file.
    const ClipId real = realClip(clip);
    return device_ && real ? device_->clipDuration(real) : 0.0f;
}

VoiceId LateAudioDevice::createVoice() {
    Voice v;
    if (device_) {
        v.real = device_->createVoice();
        if (v.real == 0) return 0;
    }
    const VoiceId id = nextVoice_++;
    voices_.emplace(id, v);
    return id;
}

void LateAudioDevice::destroyVoice(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (device_ && it->second.real) device_->destroyVoice(it->second.real);
    voices_.erase(it);
}

void LateAudioDevice::play(VoiceId voice, ClipId clip, const VoiceParams& params) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    v.clip = clip;
    v.params = params;
    v.playing = true;
    v.paused = false;
    if (!device_ || !v.real) return;
    if (const ClipId real = realClip(clip)) device_->play(v.real, real, params);
}

void LateAudioDevice::stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.playing = it->second.paused = false;
    if (device_ && it->second.real) device_->stop(it->second.real);
}

void LateAudioDevice::pause(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // A pause on a stopped voice is not recorded, so paused implies playing.
    if (it->second.playing) it->second.paused = true;
    if (device_ && it->second.real) device_->pause(it->second.real);
}

void LateAudioDevice::resume(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.paused = false;
    if (device_ && it->second.real) device_->resume(it->second.real);
}

bool LateAudioDevice::isPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    if (device_) return v.real && device_->isPlaying(v.real);
    // A one-shot must not look busy here, or code waiting for it to end would wait until attach().
    return v.playing && !v.paused && v.params.loop;
}

void LateAudioDevice::setVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.params.volume = volume;
    if (device_ && it->second.real) device_->setVolume(it->second.real, volume);
}

void LateAudioDevice::setPitch(VoiceId voice, float pitch) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.params.pitch = pitch;
    if (device_ && it->second.real) device_->setPitch(it->second.real, pitch);
}

void LateAudioDevice::setLoop(VoiceId voice, bool loop) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.params.loop = loop;
    if (device_ && it->second.real) device_->setLoop(it->second.real, loop);
}

// Remembered apart from each voice's paused flag, so resumeAll() does not clear a pause recorded
// for a single voice.
void LateAudioDevice::pauseAll() {
    pausedAll_ = true;
    if (device_) device_->pauseAll();
}

void LateAudioDevice::resumeAll() {
    pausedAll_ = false;
    if (device_) device_->resumeAll();
}

}  // namespace lp
