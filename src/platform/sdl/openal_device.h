#pragma once
// The sound backend on OpenAL Soft: one device and context, each clip a buffer, each voice a
// source (gain, pitch, looping), and the global pause through the device pause extension (or
// by pausing every playing source where that is missing).
//
// Clips decode lazily: loading reads the file and its header only; a short one is decoded
// when it is first played (a millisecond or two), so the sounds a screen never plays hold
// only their compressed bytes, and a short loop a few milliseconds at a time from settle().
// A long clip (a music loop) is never decoded whole: a voice playing it streams it, a second
// of sound at a time into a short queue of buffers that settle() refills, so it costs a few
// buffers of memory instead of the whole loop, and nothing until it is played. On the desktop
// a long clip is instead decoded once when played, in slices from settle(), into one looping
// 16-bit buffer: no decoding and no refills for as long as it plays (the stream's decoding was
// most of the game's idle CPU), the seam is the buffer's own, and the buffer is emptied once no
// source holds it. The browser, whose mixer keeps samples as floats, streams.
//
// The mixer runs at the music's rate (kMixRate) with long periods: one voice then costs next
// to nothing. It is paused when nothing plays and while the window cannot be seen.

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace lp {

class OpenAlDevice final : public AudioDevice {
  public:
    // The mixer's rate: the music's own, so the loop plays without resampling.
    static constexpr int kMixRate = 22050;
    // OpenAL Soft takes its period size only from a config file. Points it at `file` (the
    // game's, beside its sounds) unless the player chose a config; call before any thread
    // starts, as it sets an environment variable.
    static void useMixerConfig(const std::filesystem::path& file);

    // How long clips are streamed.
    struct Streaming {
        float longerThan = 5.0f;     // seconds: longer clips stream, shorter ones decode whole
        float bufferSeconds = 1.0f;  // sound per queued buffer; settle() looks again this often
        int buffers = 3;             // queued per voice: two spare seconds if a frame is late
        bool compact = true;         // long clips as one buffer while played (not in a browser)
    };
    // Null, with the reason in `error`, when there is no output device.
    static std::unique_ptr<OpenAlDevice> create(std::string& error, Streaming streaming);
    static std::unique_ptr<OpenAlDevice> create(std::string& error) {
        return create(error, Streaming{});
    }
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

    // Decodes what is still waiting (a slice per call), and pauses the whole device (its
    // mixer thread sleeps) once no source has played for a moment, or while `hidden` (the
    // window minimised or covered): the output fades out first, so nothing clicks. The next
    // play or resume wakes an idle device; a hidden one wakes when shown. Call with a
    // monotonic time in seconds on each frame; returns the seconds until it wants to look
    // again (infinity: not before a play).
    double settle(double now, bool hidden = false);
    bool idleSuspended() const { return idleSuspended_; }
    bool hiddenSuspended() const { return hiddenState_ == Hidden::paused; }
    // Decodes every waiting clip now (tests, and a run that needs them all).
    void decodeAll();
    // Clips loaded but not decoded yet (streamed ones are not counted: they never are).
    std::size_t clipsWaiting() const { return decodeQueue_.size(); }
    int mixRate() const { return mixRate_; }
    // Times a stream ran dry (settle() came too late) and was started again.
    int underruns() const { return underruns_; }
    // Bytes of samples the voice's stream buffers hold at most (0: not streaming).
    std::size_t streamBytes(VoiceId voice) const;
    // Bytes of samples the clip's own buffer holds now (0: none, streamed or not decoded).
    std::size_t clipBytes(ClipId clip) const;
    // The 16-bit samples a long clip's buffer holds, read back from the mixer (empty: none,
    // or not stored where they can be read back).
    std::vector<std::int16_t> clipSamples(ClipId clip) const;
    // Whether long clips are kept as one buffer while played (else they stream).
    bool compactLoops() const { return compactLoops_; }

    // What the source has now, for tests: AL_GAIN, AL_PITCH, AL_LOOPING and its buffer.
    VoiceParams sourceParams(VoiceId voice) const;
    ClipId sourceClip(VoiceId voice) const;
    // Seconds into the clip, as the source reports its play position.
    float playPosition(VoiceId voice) const;
    const std::string& deviceName() const { return deviceName_; }

  private:
    OpenAlDevice() = default;
    // A long clip playing on a voice: its own decoder and a queue of buffers on the source.
    // The source never loops itself (it would replay the queue): `loop` goes to the decoder.
    struct Stream {
        std::unique_ptr<SoundDecoder> decoder;
        int format = 0;
        int rate = 0;
        std::size_t frames = 0;          // the clip's length in sample frames
        std::vector<unsigned> buffers;   // all of them
        std::vector<unsigned> spare;     // not queued
        std::deque<std::size_t> queued;  // sample frames in each queued buffer, oldest first
        std::size_t played = 0;          // sample frames of buffers played out
        std::size_t bytes = 0;           // in the buffers
        bool loop = false;
        bool ended = false;   // the decoder gave its last frame (not looping) or failed
        bool paused = false;  // paused by the game: a stopped source is not a dry one
    };
    // A voice plays on one OpenAL source at a time; stopping a sounding one hands it over to
    // dying_ and takes a fresh source (see silence()).
    struct Voice {
        unsigned source = 0;
        ClipId clip = 0;  // the buffer it plays (for a stream: the clip's id)
        std::unique_ptr<Stream> stream;
    };
    Voice* find(VoiceId id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }
    const Voice* find(VoiceId id) const {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }
    unsigned newSource();
    void silence(Voice& voice);                                        // stops it without a click
    void dropStream(unsigned source, std::unique_ptr<Stream> stream);  // source stopped
    bool startStream(Voice& voice, bool loop);
    bool queueNext(unsigned source, Stream& stream);  // false: nothing more to queue
    void pump(Voice& voice);                          // refills and restarts a dry source

    struct Clip {
        std::string path;
        float seconds = 0;
        std::unique_ptr<SoundDecoder> decoder;  // until decoded
        bool ready = false;                     // the buffer holds the samples
        bool broken = false;                    // decoding failed: plays silently
        bool streamed = false;                  // long: played from a stream
        bool compact = false;                   // long: one buffer, while played
        std::vector<std::int16_t> pcm;          // compact: decoded so far
        // Compact, where the mixer lends its storage: the buffer's own samples, written as
        // they are decoded (no second copy of the loop while it decodes).
        std::int16_t* mapped = nullptr;
        std::size_t mappedSamples = 0, written = 0;
        bool unmappable = false;  // its length disagreed with its header: decoded the plain way
    };
    bool mapStorage(ClipId id, Clip& clip);  // false: the plain way
    void unmap(ClipId id, Clip& clip);       // leaves the buffer empty unless it is ready
    bool reopen(Clip& clip);    // a compact clip let go of: its decoder again, from the file
    void releaseUnheld();       // empties compact buffers no source holds
    bool recheckHeld_ = false;  // a voice or source changed its clip since releaseUnheld
    bool looked_ = false;       // settle() ran before
    // Decodes `clip` for up to `budget` seconds (all of it when negative); true when ready.
    bool decode(ClipId id, Clip& clip, double budget);
    bool ensureDecoded(ClipId id);
    void startWaiting(ClipId id);
    void start(VoiceId voice);
    void wakeFromIdle();
    void setOutputGain(float gain);

    ALCdevice_struct* device_ = nullptr;
    ALCcontext_struct* context_ = nullptr;
    std::string deviceName_;
    int mixRate_ = 0;
    bool compactLoops_ = false;    // else long clips stream
    double updateSeconds_ = 0.05;  // the mixer's period, for the fade before a pause
    // The mixer's buffer mapping (an extension of OpenAL Soft), null where it has none.
    void (*bufferStorage_)(unsigned, int, const void*, int, int, unsigned) = nullptr;
    void* (*mapBuffer_)(unsigned, int, int, unsigned) = nullptr;
    void (*unmapBuffer_)(unsigned) = nullptr;
    void (*devicePause_)(ALCdevice_struct*) = nullptr;
    void (*deviceResume_)(ALCdevice_struct*) = nullptr;
    std::map<ClipId, Clip> clips_;    // buffer -> clip
    std::deque<ClipId> decodeQueue_;  // clips still to decode, the next first
    std::map<VoiceId, Voice> voices_;
    VoiceId nextVoice_ = 1;
    std::set<VoiceId> waiting_;  // looping voices played before their clip decoded
    // Sources let go while they sounded, silenced and deleted once the fade is mixed.
    struct Dying {
        unsigned source = 0;
        double until = 0;
        std::unique_ptr<Stream> stream;  // its buffers go with the source
    };
    std::vector<Dying> dying_;
    Streaming streaming_;
    int underruns_ = 0;
    bool globalPause_ = false;
    bool idleSuspended_ = false;
    double silentSince_ = -1;  // when the last source stopped; negative while one plays
    enum class Hidden { no, fading, paused };
    Hidden hiddenState_ = Hidden::no;
    double hiddenSince_ = 0;
    bool paused_ = false;     // what the device pause extension was last told
    void applyDevicePause();  // pauses or resumes the device to match the reasons above
    std::set<VoiceId> heldByGlobalPause_;  // the fallback: sources paused by pauseAll
};

}  // namespace lp
