#pragma once
// The sound backend on OpenAL Soft: one device and context, each clip a buffer loaded once,
// each voice a source (gain, pitch, looping), and the global pause through the device pause
// extension (or by pausing every playing source where that is missing).

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/audio.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace lp {

class OpenAlDevice final : public AudioDevice {
  public:
    // Null, with the reason in `error`, when there is no output device.
    static std::unique_ptr<OpenAlDevice> create(std::string& error);
    ~OpenAlDevice() override;
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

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

    // Pauses the whole device (its mixer thread sleeps) once no source has played for a
    // moment; the next play or resume wakes it. Call with a monotonic time in seconds on each
    // frame; returns the seconds until it wants to look again (infinity: not before a play).
    double settle(double now);
    bool idleSuspended() const { return idleSuspended_; }

    // What the source has now, for tests: AL_GAIN, AL_PITCH, AL_LOOPING and its buffer.
    VoiceParams sourceParams(VoiceId voice) const;
    ClipId sourceClip(VoiceId voice) const;
    // Seconds into the clip, as the source reports its play position.
    float playPosition(VoiceId voice) const;
    const std::string& deviceName() const { return deviceName_; }

  private:
    OpenAlDevice() = default;
    bool knownVoice(VoiceId voice) const { return voices_.count(voice) != 0; }

    ALCdevice_struct* device_ = nullptr;
    ALCcontext_struct* context_ = nullptr;
    std::string deviceName_;
    void (*devicePause_)(ALCdevice_struct*) = nullptr;
    void (*deviceResume_)(ALCdevice_struct*) = nullptr;
    std::map<ClipId, float> clips_;     // buffer -> seconds
    std::map<VoiceId, ClipId> voices_;  // source -> buffer it holds
    bool globalPause_ = false;
    bool idleSuspended_ = false;
    double silentSince_ = -1;  // when the last source stopped; negative while one plays
    void wakeFromIdle();
    std::set<VoiceId> heldByGlobalPause_;  // the fallback: sources paused by pauseAll
};

}  // namespace lp
