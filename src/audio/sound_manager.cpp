/*
 * Plays table entries by name through audio sources made at start-up, and fades looping music in
 * and out as the settings and the chapter change. The first manager to wake becomes the shared
 * instance and gives its entries their sources; an entry without a source makes no sound. Follow
 * works out which loop is wanted, compares it with the one it chose last and hands the difference
 * to FadeOut and FadeIn. The manager remembers one music name while a cross-fade has two loops
 * sounding, so the end of a fade-out has to ask which of them is remembered.
 */
#include "audio/sound_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"
#include "progress/game_manager.h"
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
    // Waking the same manager twice adds no second set of sources. A later manager destroys its
    // own view and leaves the first one's table alone.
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
    // A duplicate on its way out must not clear the pointer to the manager that stays.
    if (instance == this) instance = nullptr;
}

bool LPSoundManager::sound() const {
    // Without a settings service both switches read as on, and setting them does nothing.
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
        // The match is exact, and the first of two entries with one name wins.
        if (s.name() == name) return &s;
    }
    return nullptr;
}

void LPSoundManager::Play(const std::string& effect, float pitch) {
    if (!sound()) return;
    if (Sound* s = find(effect); s && s->source) {
        // Set on every play, so a raised pitch does not carry over to the next one.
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
    // Asking for the remembered name does not restart it. A different name does not stop the old
    // loop, which lets Follow fade the old one under the new.
    if (!music() || name == _playingMusic) return;
    _playingMusic = name;
    Play(name, 1.0f);
}

void LPSoundManager::StopMusic() {
    if (_playingMusic.empty()) return;
    // Stop gets _playingMusic by reference, so the name is cleared only afterwards.
    Stop(_playingMusic);
    _playingMusic.clear();
}

float LPSoundManager::PitchForIdx(int idx) {
    // The double remainder brings negative indices into 0 to 8 too: -1 gives 8, and 9 gives 0.
    // Notes are semitones, and note 4 plays unchanged: index 2 gives 2^0 = 1, index 0 gives
    // 2^(-4/12), about 0.79.
    const int n = _notes[((idx % 9) + 9) % 9];
    return std::pow(2.0f, static_cast<float>(n - 4) / 12.0f);
}

void LPMusicSwitch::start() {
    if (LPGameSettings::instance)
        _switchesChanged =
            LPGameSettings::instance->switchesChanged.subscribe([this] { Follow(); });
    Follow();
}

std::string LPMusicSwitch::MusicForChapter(int chapter) const {
    if (musics.empty()) return {};
    const auto n = static_cast<int>(musics.size());
    return musics[static_cast<std::size_t>(((chapter % n) + n) % n)];
}

void LPMusicSwitch::Follow() {
    LPSoundManager* manager = LPSoundManager::instance;
    if (!manager) return;
    const int chapter =
        LPGameManager::instance ? LPGameManager::instance->selectedLevel.chapter : 0;
    // With Sound off PlayMusic would only remember the name, and a later call with Sound on
    // would then be ignored: stop instead, so switching Sound back on starts it again.
    const std::string wanted =
        manager->music() && manager->sound() ? MusicForChapter(chapter) : std::string();
    // With nothing changed the call ends here, so a running fade is not begun again.
    if (wanted == _current) return;
    // Must come before the new loop starts: for an old loop that is not playing, FadeOut calls
    // StopMusic, which would otherwise stop the new one.
    if (!_current.empty()) FadeOut(_current);
    _current = wanted;
    if (wanted.empty()) return;
    manager->ClipForName(wanted, [&](Sound& entry) {
        if (!entry.source) return;
        if (_fades.count(wanted) && entry.isPlaying()) {
            // Still fading out: turn it round where it is rather than start it again.
            FadeIn(entry, entry.source->volume());
            return;
        }
        // Silenced before it plays, or the loop would begin at its old volume.
        entry.source->setVolume(0.0f);
        manager->PlayMusic(wanted);
        FadeIn(entry, 0.0f);
    });
}

void LPMusicSwitch::FadeIn(Sound& entry, float from) {
    const std::string name = entry.name();
    // Two tweens on one source would pull its volume both ways.
    if (auto it = _fades.find(name); it != _fades.end()) it->second.cancel();
    AudioSource* source = entry.source;
    const float to = entry.volume;
    // Time shrinks with the distance left: from 0.2 to 0.5 with fadeIn 1.5 takes 1.5 * 0.6 = 0.9
    // seconds.
    const float seconds = fadeIn * (to > 0 ? std::max(0.0f, 1.0f - from / to) : 0.0f);
    _fades[name] = runtime()
                       .tweens()
                       .value(view(), from, to, std::max(seconds, 1e-3f),
                              [source](float v) { source->setVolume(v); })
                       .setEase(Ease::easeInOutSine)
                       .onComplete([this, name] { _fades.erase(name); });
}

void LPMusicSwitch::FadeOut(const std::string& name) {
    LPSoundManager* manager = LPSoundManager::instance;
    manager->ClipForName(name, [&](Sound& entry) {
        if (auto it = _fades.find(name); it != _fades.end()) it->second.cancel();
        AudioSource* source = entry.source;
        if (!source || !entry.isPlaying()) {
            _fades.erase(name);
            manager->StopMusic();
            return;
        }
        const float from = source->volume();
        const float full = entry.volume;
        // A loop caught halfway through its fade-in leaves sooner: at 0.2 of 0.5, a one second
        // fade takes 0.4.
        const float seconds = fadeOut * (full > 0 ? std::min(1.0f, from / full) : 0.0f);
        _fades[name] = runtime()
                           .tweens()
                           .value(view(), from, 0.0f, std::max(seconds, 1e-3f),
                                  [source](float v) { source->setVolume(v); })
                           .setEase(Ease::easeInOutSine)
                           .onComplete([this, name, full, source] {
                               _fades.erase(name);
                               LPSoundManager* m = LPSoundManager::instance;
                               if (!m) return;
                               // The one remembered as playing goes through StopMusic, so a
                               // later PlayMusic of it plays again.
                               if (m->playingMusic() == name)
                                   m->StopMusic();
                               else
                                   m->Stop(name);
                               // The fade left the source at zero. Its table volume returns only
                               // after the stop, so nothing is heard now and a later Play is not
                               // silent.
                               source->setVolume(full);
                           });
    });
}

}  // namespace lp
