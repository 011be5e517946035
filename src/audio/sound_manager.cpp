#include "audio/sound_manager.h"

#include <cmath>

#include "platform/runtime.h"
#include "progress/game_settings.h"

namespace lp {

LPSoundManager* LPSoundManager::instance = nullptr;

void Sound::AddSource(AudioSource& audioSource) {
    source = &audioSource;
    source->setClip(clip);
    source->setVolume(volume);
    source->setLoop(loop);
}

void Sound::Play() {
    if (source) source->Play();
}
void Sound::Stop() {
    if (source) source->Stop();
}
void Sound::Pause() {
    if (source) source->Pause();
}
void Sound::UnPause() {
    if (source) source->UnPause();
}

void LPSoundManager::awake() {
    if (instance == this) return;
    if (instance) {
        view().destroy();
        return;
    }
    view().markPersistent();
    instance = this;
    for (Sound& s : sounds) s.AddSource(view().addComponent<AudioSource>());
}

void LPSoundManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

bool LPSoundManager::sound() const {
    return LPGameSettings::instance ? LPGameSettings::instance->sound() : true;
}
void LPSoundManager::setSound(bool value) {
    if (LPGameSettings::instance) LPGameSettings::instance->setSound(value);
}
bool LPSoundManager::music() const {
    return LPGameSettings::instance ? LPGameSettings::instance->music() : true;
}
void LPSoundManager::setMusic(bool value) {
    if (LPGameSettings::instance) LPGameSettings::instance->setMusic(value);
}

Sound* LPSoundManager::find(const std::string& name) {
    for (Sound& s : sounds) {
        if (s.name() == name) return &s;
    }
    return nullptr;
}

void LPSoundManager::Play(const std::string& effect, float pitch) {
    if (!sound()) return;
    if (Sound* s = find(effect); s && s->source) {
        s->source->setPitch(pitch);
        s->source->Play();
    }
}

void LPSoundManager::Stop(const std::string& effect) {
    if (Sound* s = find(effect)) s->Stop();
}

void LPSoundManager::Pause(const std::string& effect) {
    if (Sound* s = find(effect)) s->Pause();
}

void LPSoundManager::PauseAll(bool value) {
    runtime().audio().setPaused(value);
}

void LPSoundManager::PlayMusic(const std::string& name) {
    if (!music() || name == _playingMusic) return;
    _playingMusic = name;
    Play(name, 1.0f);
}

void LPSoundManager::StopMusic() {
    if (_playingMusic.empty()) return;
    Stop(_playingMusic);
    _playingMusic.clear();
}

float LPSoundManager::PitchForIdx(int idx) {
    const int n = _notes[((idx % 9) + 9) % 9];
    return std::pow(2.0f, static_cast<float>(n - 4) / 12.0f);
}

void LPMusicSwitch::start() {
    if (LPGameSettings::instance)
        _switchesChanged =
            LPGameSettings::instance->switchesChanged.subscribe([this] { Follow(); });
    Follow();
}

void LPMusicSwitch::Follow() {
    LPSoundManager* manager = LPSoundManager::instance;
    if (!manager) return;
    // With Sound off PlayMusic would only remember the name, and a later call with Sound on
    // would then be ignored: stop instead, so switching Sound back on starts it again.
    if (manager->music() && manager->sound())
        manager->PlayMusic(music);
    else
        manager->StopMusic();
}

}  // namespace lp
