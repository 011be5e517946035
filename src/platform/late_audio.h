#pragma once
// An audio device that stands in for one opened later: the browser lets sound start only at
// the player's first touch, and opening the device there keeps it off the way to the first
// frame. Until then every clip and voice is kept by name and state, nothing is heard, and an
// effect played counts as finished at once; a looping voice (the music) counts as playing.
// attach() hands all of it to the real device, which then carries on where the game stands:
// the looping voices that play start there.

#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace lp {

class LateAudioDevice final : public AudioDevice {
  public:
    // From now on every call goes to `device`, which must outlive this one. Once only.
    void attach(AudioDevice& device);
    bool attached() const { return device_ != nullptr; }

    ClipId loadClip(const std::string& name, const std::string& path, std::string& error) override;
    void unloadClip(ClipId clip) override;
    float clipDuration(ClipId clip) const override;
    VoiceId createVoice() override;
    void destroyVoice(VoiceId voice) override;
    void play(VoiceId voice, ClipId clip, const VoiceParams& params) override;
    void stop(VoiceId voice) override;
    void pause(VoiceId voice) override;
    void resume(VoiceId voice) override;
    bool isPlaying(VoiceId voice) const override;
    void setVolume(VoiceId voice, float volume) override;
    void setPitch(VoiceId voice, float pitch) override;
    void setLoop(VoiceId voice, bool loop) override;
    void pauseAll() override;
    void resumeAll() override;

  private:
    struct Clip {
        std::string name;
        std::string path;
        ClipId real = 0;  // 0: not attached yet, or the real device refused it (silent)
    };
    struct Voice {
        VoiceId real = 0;
        ClipId clip = 0;
        VoiceParams params;
        bool playing = false;  // a looping play not stopped
        bool paused = false;   // paused while playing
    };
    ClipId realClip(ClipId clip) const;
    VoiceId realVoice(VoiceId voice) const;
    void attachVoice(Voice& v);

    AudioDevice* device_ = nullptr;
    std::map<ClipId, Clip> clips_;  // in load order
    std::map<VoiceId, Voice> voices_;
    ClipId nextClip_ = 1;
    VoiceId nextVoice_ = 1;
    bool pausedAll_ = false;
};

}  // namespace lp
