#pragma once
// The game's one sound service: named effects under the player's sound switch, and the note
// scale from which the wheel letters and the coins take their rising pitches.

#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/event.h"
#include "platform/tween.h"
#include "platform/view.h"

namespace lp {

// One entry of the sound table; the clip's name is the sound's name.
struct Sound {
    const AudioClip* clip = nullptr;
    bool loop = false;
    float volume = 1.0f;
    // Made by the manager at start-up on its own view, which also holds the table and the
    // music switch whose fades use it; the manager's view stays for the whole run.
    AudioSource* source = nullptr;

    std::string name() const { return clip ? clip->name() : std::string(); }
    bool isPlaying() const { return source && source->isPlaying(); }
    void AddSource(AudioSource& audioSource);
    void Play();
    void Stop();
    void Pause();
    void UnPause();
};

class LPSoundManager : public Component {
  public:
    static LPSoundManager* instance;

    std::vector<Sound> sounds;  // scene data, searched in order

    // The player's switches, kept by the settings service.
    bool sound() const;
    void setSound(bool value);
    bool music() const;
    void setMusic(bool value);

    void Play(const std::string& effect, float pitch);
    void Tap() { Play("tap", 1.0f); }
    void Stop(const std::string& effect);
    void Pause(const std::string& effect);
    void PauseAll(bool value);
    void PlayMusic(const std::string& name);
    void StopMusic();
    const std::string& playingMusic() const { return _playingMusic; }
    // Calls `callback` with the first entry of that name; nothing when there is none.
    template <class F>
    void ClipForName(const std::string& clipName, F&& callback) {
        if (Sound* s = find(clipName)) callback(*s);
    }
    static float PitchForIdx(int idx);

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    Sound* find(const std::string& name);
    std::string _playingMusic;
    static constexpr int _notes[9] = {0, 2, 4, 5, 7, 9, 11, 12, 14};
};

// Keeps the background music in step with the player's switches and the chapter: playing
// while both Music and Sound are on, stopped otherwise. The chapters take the loops in turn,
// so a long session does not hear one loop over and over. Every start fades in and every
// stop or change fades out (a loop cut or begun mid-wave clicks); a change of loop
// cross-fades. Sits beside the first sound manager and lives as long.
class LPMusicSwitch : public Component {
  public:
    // Scene data: the looping entries of the sound table, taken by chapters in turn.
    std::vector<std::string> musics = {"music"};
    float fadeIn = 1.5f;   // seconds
    float fadeOut = 1.0f;  // seconds

    // The loop of a chapter (zero-based); empty when there are no loops.
    std::string MusicForChapter(int chapter) const;
    // Brings the music in line with the switches and the current level's chapter; a new
    // scene calls it, the switches' changes do.
    void Follow();

  protected:
    void start() override;

  private:
    void FadeIn(Sound& entry, float from);
    void FadeOut(const std::string& name);
    Connection _switchesChanged;          // ends with us
    std::string _current;                 // the loop playing or fading in; empty: none
    std::map<std::string, Tween> _fades;  // running fades by entry name
};

}  // namespace lp
