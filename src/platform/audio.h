#pragma once
// The audio model: a backend device (buffers and voices, as OpenAL has them), the clip
// registry with the global pause, and the AudioSource component that views carry.
// With no device everything still works and stays silent.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/view.h"

struct stb_vorbis;

namespace lp {

// Backend ids. 0 is "none": a clip that failed to load, a voice the device could not give.
using ClipId = std::uint32_t;   // an OpenAL buffer
using VoiceId = std::uint32_t;  // an OpenAL source

struct VoiceParams {
    float volume = 1.0f;  // AL_GAIN, 0..1
    float pitch = 1.0f;   // AL_PITCH, > 0
    bool loop = false;    // AL_LOOPING
};

// The backend. Every call comes from the main thread; unknown ids are ignored.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // Registers the sound file (Ogg Vorbis or WAV) at `path` as clip `name`. A backend may
    // read only the header here and decode later; a file that turns out damaged then plays
    // silently, logged. Returns 0 and sets `error` when the file cannot be used at all.
    virtual ClipId loadClip(const std::string& name, const std::string& path,
                            std::string& error) = 0;
    virtual void unloadClip(ClipId clip) = 0;
    // Length of a loaded clip in seconds (0 when unknown).
    virtual float clipDuration(ClipId clip) const = 0;

    // Returns 0 when the device has no voice left; the caller then stays silent.
    virtual VoiceId createVoice() = 0;
    virtual void destroyVoice(VoiceId voice) = 0;

    // Starts `clip` on `voice` from the beginning, restarting it when it already plays.
    virtual void play(VoiceId voice, ClipId clip, const VoiceParams& params) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void pause(VoiceId voice) = 0;
    virtual void resume(VoiceId voice) = 0;  // only a paused voice resumes
    // True from play until stopped, paused or finished; the global pause does not change it.
    virtual bool isPlaying(VoiceId voice) const = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    virtual void setPitch(VoiceId voice, float pitch) = 0;
    virtual void setLoop(VoiceId voice, bool loop) = 0;

    // All output at once (alcDevicePauseSOFT or pausing every source). A voice started while
    // everything is paused stays silent until resumeAll.
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
};

// PCM samples, laid out the way alBufferData takes them.
struct WavData {
    int channels = 0;       // 1 or 2
    int sampleRate = 0;     // Hz
    int bitsPerSample = 0;  // 8 (unsigned) or 16 (signed); wider formats are converted to 16
    std::vector<std::uint8_t> samples;
    float duration() const;  // seconds
};

// Decodes a RIFF/WAVE image: PCM 8/16/24/32-bit and 32-bit float, mono or stereo.
// Returns nothing and sets `error` for anything else or for a damaged file.
std::optional<WavData> decodeWav(std::span<const std::uint8_t> bytes, std::string& error);
// Decodes a whole Ogg Vorbis stream, mono or stereo, to 16-bit.
std::optional<WavData> decodeOgg(std::span<const std::uint8_t> bytes, std::string& error);
// Either of the two, told apart by their first bytes.
std::optional<WavData> decodeSound(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<WavData> loadSoundFile(const std::string& path, std::string& error);

// What a sound file's header says, without decoding the samples.
struct SoundInfo {
    int channels = 0;
    int sampleRate = 0;
    float duration = 0;        // seconds
    std::uint64_t frames = 0;  // sample frames, where the header counts them (Ogg Vorbis)
};
std::optional<SoundInfo> probeSound(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<SoundInfo> probeSoundFile(const std::string& path, std::string& error);
// The whole file, or nothing with the reason in `error`. Refuses files over kMaxSoundBytes.
std::optional<std::vector<std::uint8_t>> readSoundFile(const std::string& path, std::string& error);
inline constexpr std::size_t kMaxSoundBytes = 16u << 20;

// Decodes one sound a slice at a time, so a long one (a music loop) can be spread over
// frames instead of holding up one. WAV decodes at once on open.
class SoundDecoder {
  public:
    // Null with the reason in `error` when the bytes are not a sound the game can play.
    static std::unique_ptr<SoundDecoder> open(std::vector<std::uint8_t> bytes, std::string& error);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    const SoundInfo& info() const { return info_; }
    // Decodes up to `frames` more sample frames; false with `error` when the stream is
    // damaged. done() once every frame is out.
    bool step(std::size_t frames, std::string& error);
    bool done() const { return done_; }
    // The samples decoded so far (all of them once done).
    WavData take();

    // Pull decoding for a stream, instead of step/take: the next `frames` sample frames (16-bit,
    // interleaved) into `out`, fewer only at the end of the sound. With `loop` the end goes on
    // from the first frame in the same read, so a loop's seam is the file's own samples.
    // False with `error` when the stream is damaged; an empty `out` once a sound not looping
    // is over. Ogg Vorbis only (a WAV is decoded whole on open).
    bool read(std::size_t frames, bool loop, std::vector<std::int16_t>& out, std::string& error);

  private:
    bool openStream(std::string& error);
    SoundDecoder() = default;
    std::vector<std::uint8_t> bytes_;
    ::stb_vorbis* vorbis_ = nullptr;
    SoundInfo info_;
    WavData out_;
    bool done_ = false;
};

// A registered clip. Owned by the AudioSystem; pointers stay valid for its whole life.
class AudioClip {
  public:
    AudioClip(std::string name, std::string path, ClipId id, float duration)
        : name_(std::move(name)), path_(std::move(path)), id_(id), duration_(duration) {}
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    ClipId deviceId() const { return id_; }
    bool loaded() const { return id_ != 0; }  // false: plays silently
    float duration() const { return duration_; }

  private:
    std::string name_;
    std::string path_;
    ClipId id_;
    float duration_;
};

class AudioSystem {
  public:
    explicit AudioSystem(AudioDevice* device);  // null: no device, silent
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioDevice* device() const { return device_; }

    // Registers and loads a clip. A clip that fails to load (or any clip without a device)
    // is still registered, logged and silent, so sound tables keep their names. A name
    // registered twice keeps its first clip.
    const AudioClip* registerClip(const std::string& name, const std::string& path);
    const AudioClip* clip(const std::string& name) const;  // null: not registered
    std::size_t clipCount() const { return clips_.size(); }

    // The global pause (the listener pause): every voice at once.
    bool paused() const { return paused_; }
    void setPaused(bool value);

    // Voice plumbing for AudioSource; all safe without a device.
    VoiceId createVoice();
    void destroyVoice(VoiceId voice);
    void play(VoiceId voice, const AudioClip* clip, const VoiceParams& params);
    void stop(VoiceId voice);
    void pause(VoiceId voice);
    void resume(VoiceId voice);
    bool isPlaying(VoiceId voice) const;
    void setVolume(VoiceId voice, float volume);
    void setPitch(VoiceId voice, float pitch);
    void setLoop(VoiceId voice, bool loop);
    std::size_t liveVoices() const { return liveVoices_; }

  private:
    AudioDevice* device_;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
    bool paused_ = false;
    bool outOfVoices_ = false;
    std::size_t liveVoices_ = 0;
};

// A sound player on a view. Owns one device voice from awake to destroy. Like the usual
// engine audio source: disabling it (or deactivating its view) stops it, and Play on a
// disabled source does nothing.
class AudioSource : public Component {
  public:
    AudioSource() = default;
    ~AudioSource() override;

    const AudioClip* clip() const { return clip_; }
    void setClip(const AudioClip* clip);  // a new clip stops the old one
    float volume() const { return params_.volume; }
    void setVolume(float value);  // clamped to 0..1
    float pitch() const { return params_.pitch; }
    void setPitch(float value);  // kept above 0 (the backend's range); non-finite is ignored
    bool loop() const { return params_.loop; }
    void setLoop(bool value);

    void Play();  // from the beginning, also when already playing
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;

    VoiceId voice() const { return voice_; }

  protected:
    void awake() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    AudioSystem* system() const;
    void acquireVoice();
    void releaseVoice();

    const AudioClip* clip_ = nullptr;
    VoiceParams params_;
    VoiceId voice_ = 0;
    AudioSystem* owner_ = nullptr;  // the system the voice came from
    bool released_ = false;         // destroyed: never takes a voice again
};

// A device for tests and for runs without sound hardware: nothing is heard, every call is
// recorded in order. A voice counts as playing from play until stop, or until the clip's
// duration has passed on the clock moved by advance(); a looping voice or a clip of
// unknown (0) duration plays until stopped. Pause and the global pause hold that clock.
class RecordingAudioDevice : public AudioDevice {
  public:
    enum class Op { Play, Stop, Pause, Resume, SetVolume, SetPitch, SetLoop, PauseAll, ResumeAll };
    struct Call {
        Op op;
        VoiceId voice = 0;
        std::string clip;    // Play: the clip's name
        VoiceParams params;  // Play: all three; SetVolume/SetPitch/SetLoop: the one changed
    };

    // A clip that loads without a file, under its name, whatever the path. Any other clip
    // takes its duration from the file's header.
    void addClip(const std::string& name, float seconds);
    // Every load fails (a broken device).
    void setFailLoads(bool value) { failLoads_ = value; }
    // At most this many live voices (0: no limit), like a backend's source limit.
    void setVoiceLimit(std::size_t limit) { voiceLimit_ = limit; }

    void advance(float seconds);

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> plays() const;  // only the Play calls
    void clearCalls() { calls_.clear(); }
    std::size_t liveVoices() const { return voices_.size(); }
    bool globallyPaused() const { return globalPause_; }
    const VoiceParams* voiceParams(VoiceId voice) const;  // null: no such voice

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
        float duration = 0;
    };
    struct Voice {
        ClipId clip = 0;
        VoiceParams params;
        bool playing = false;
        bool paused = false;
        double position = 0;  // seconds into the clip
    };
    Voice* findVoice(VoiceId id);
    const Voice* findVoice(VoiceId id) const;
    bool finished(const Voice& v) const;

    std::map<std::string, float> presets_;
    std::map<ClipId, Clip> clips_;
    std::map<VoiceId, Voice> voices_;
    std::vector<Call> calls_;
    ClipId nextClip_ = 1;
    VoiceId nextVoice_ = 1;
    std::size_t voiceLimit_ = 0;
    bool failLoads_ = false;
    bool globalPause_ = false;
};

}  // namespace lp
