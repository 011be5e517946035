/*
 * Drives audio sources, the clip registry and the WAV and Ogg Vorbis decoders against a recording
 * device that logs its calls and has a clock moved by advance(). What a source is told to do
 * reaches a voice on that device, and the tests read back the calls, the voice settings and the
 * number of live voices. The decoder tests work on byte arrays, either built in memory by wav() or
 * read from the shipped sound files. Where a device is used, it goes into the services before the
 * runtime is built and outlives it, so voices can still be given back at teardown.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"

namespace lp {
namespace {

using Op = RecordingAudioDevice::Op;

// Gives each test a runtime wired to a recording device with two clips of known length: tap lasts
// 0.5 s and coin 1 s. The timing checks below rest on these two numbers.
class AudioSourceTest : public ::testing::Test {
  protected:
    AudioSourceTest() {
        // Lengths are filed under the clip's name, which must match the name registered below.
        // They are added first so that registerClip can find them.
        device.addClip("tap", 0.5f);
        device.addClip("coin", 1.0f);
        services.audioDevice = &device;
        rt = std::make_unique<Runtime>(services);
        tap = rt->audio().registerClip("tap", "sounds/tap.wav");
        coin = rt->audio().registerClip("coin", "sounds/coin.wav");
    }
    // Each call makes a new root view with one source on it, so two calls give two independent
    // voices. Pass out when the test has to destroy or deactivate the view itself.
    AudioSource& makeSource(const AudioClip* clip, View** out = nullptr) {
        View& v = rt->createRoot("speaker");
        auto& s = v.addComponent<AudioSource>();
        s.setClip(clip);
        if (out) *out = &v;
        return s;
    }

    // Declaration order matters: members are destroyed in reverse, so the runtime goes first and
    // can still hand its voices back to a living device.
    RecordingAudioDevice device;
    Services services;
    std::unique_ptr<Runtime> rt;
    const AudioClip* tap = nullptr;
    const AudioClip* coin = nullptr;
};

TEST_F(AudioSourceTest, PlayHandsClipAndSettingsToTheDeviceAndRestarts) {
    AudioSource& s = makeSource(coin);
    EXPECT_EQ(s.volume(), 1.0f);
    EXPECT_EQ(s.pitch(), 1.0f);
    EXPECT_FALSE(s.loop());

    s.setPitch(0.7937f);
    s.setVolume(0.5f);
    s.Play();
    device.advance(0.6f);  // 0.6 s at pitch 0.79 is about 0.48 s of a 1 s clip
    EXPECT_TRUE(s.isPlaying());

    s.setPitch(1.5f);
    s.Play();  // restarts from the beginning instead of layering a second voice
    // 0.6 s at pitch 1.5 uses 0.9 s of the 1 s clip, so it still plays. Without the rewind the
    // 0.48 s already played would count too, and the clip would have ended.
    device.advance(0.6f);
    EXPECT_TRUE(s.isPlaying()) << "a restart rewinds the clip";
    // Another 0.15 s of clip brings the total to 1.05 s, just past the end.
    device.advance(0.1f);
    EXPECT_FALSE(s.isPlaying()) << "1 s of clip at pitch 1.5 ends after 0.67 s";

    auto plays = device.plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "coin");
    EXPECT_FLOAT_EQ(plays[0].params.pitch, 0.7937f);
    EXPECT_FLOAT_EQ(plays[0].params.volume, 0.5f);
    EXPECT_FALSE(plays[0].params.loop);
    // The restart reuses the source's voice, so both entries in the log carry the same voice
    // number.
    EXPECT_EQ(plays[1].voice, plays[0].voice);
    EXPECT_FLOAT_EQ(plays[1].params.pitch, 1.5f);
}

TEST_F(AudioSourceTest, ChangesWhilePlayingReachTheVoice) {
    AudioSource& s = makeSource(tap);
    s.Play();
    s.setVolume(2.0f);  // clamped
    s.setPitch(-1.0f);  // kept positive
    s.setLoop(true);
    // Read back from the device rather than from the source, to show that a setter called after
    // Play reaches the running voice.
    const VoiceParams* p = device.voiceParams(s.voice());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->volume, 1.0f);
    EXPECT_GT(p->pitch, 0.0f);
    EXPECT_TRUE(p->loop);
    device.advance(10.0f);
    EXPECT_TRUE(s.isPlaying()) << "a looping voice plays until stopped";

    // Same value does nothing: no further device call.
    device.clearCalls();
    s.setLoop(true);
    // The stored volume is the clamped 1.0, not the 2.0 that was asked for, so setting 1.0 counts
    // as no change.
    s.setVolume(1.0f);
    EXPECT_TRUE(device.calls().empty());
}

TEST_F(AudioSourceTest, StopPauseAndResume) {
    AudioSource& s = makeSource(coin);
    s.Play();
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    // Five seconds would run out the 1 s clip if a paused voice still moved on.
    device.advance(5.0f);  // a paused voice keeps its place
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    // Only half of the clip is used here, so it is Stop, not the end of the clip, that silences
    // the source next.
    device.advance(0.5f);
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    s.UnPause();  // a stopped voice does not come back
    EXPECT_FALSE(s.isPlaying());

    // The last UnPause still reaches the device as a Resume. It is the device that leaves a
    // stopped voice stopped, so a real backend has to follow the same rule.
    std::vector<Op> ops;
    for (const auto& c : device.calls()) ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<Op>{Op::Play, Op::Pause, Op::Resume, Op::Stop, Op::Resume}));
}

TEST_F(AudioSourceTest, GlobalPauseHoldsEveryVoiceOnce) {
    AudioSource& a = makeSource(coin);
    AudioSource& b = makeSource(tap);
    a.Play();
    b.Play();
    rt->audio().setPaused(true);
    rt->audio().setPaused(true);  // same value does nothing
    EXPECT_TRUE(device.globallyPaused());
    device.advance(5.0f);
    // Under the global pause a source still reports that it is playing, unlike after its own
    // Pause.
    EXPECT_TRUE(a.isPlaying());
    EXPECT_TRUE(b.isPlaying());
    rt->audio().setPaused(false);
    // 0.6 s outlasts tap (0.5 s) but not coin (1 s). Had the five paused seconds counted, both
    // would have ended.
    device.advance(0.6f);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FALSE(b.isPlaying());

    int pauses = 0, resumes = 0;
    for (const auto& c : device.calls()) {
        // A comparison adds 0 or 1, so these count the matching calls.
        pauses += c.op == Op::PauseAll;
        resumes += c.op == Op::ResumeAll;
    }
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
}

TEST_F(AudioSourceTest, VoiceLivesFromAwakeToDestroy) {
    View* v = nullptr;
    AudioSource& s = makeSource(coin, &v);
    // Voice 0 means that the source has none. A source on a live view holds its voice before the
    // first Play.
    EXPECT_NE(s.voice(), 0u);
    EXPECT_EQ(device.liveVoices(), 1u);
    s.Play();
    v->destroy();
    // The step lets the runtime carry out the destruction before the voices are counted, both on
    // the device and in the audio system.
    rt->step(0.016f);
    EXPECT_EQ(device.liveVoices(), 0u);
    EXPECT_EQ(rt->audio().liveVoices(), 0u);

    // A view that dies with the runtime gives its voice back too.
    makeSource(tap);
    EXPECT_EQ(device.liveVoices(), 1u);
    // No step runs here: tearing down the runtime must itself release the voice. The fixture's
    // device is still alive to be asked.
    rt.reset();
    EXPECT_EQ(device.liveVoices(), 0u);
}

TEST_F(AudioSourceTest, InactiveSourceIsSilentAndDisablingStopsIt) {
    View* v = nullptr;
    AudioSource& s = makeSource(coin, &v);
    s.Play();
    // Deactivating the view stops the voice at once, and a Play made while it is inactive is
    // dropped rather than kept for later.
    v->setActive(false);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    v->setActive(true);
    s.setEnabled(false);
    s.Play();
    // The single entry is the first Play. Neither the one on the inactive view nor the one on the
    // disabled source reached the device.
    EXPECT_EQ(device.plays().size(), 1u);
}

TEST_F(AudioSourceTest, SourceAddedInsideATemplatePlaysBeforeItsAwake) {
    // The builder runs inside instantiate, so its Play comes before the source's awake. The early
    // Play must take a voice itself, and awake must not take a second one or cut the sound off.
    Template t{"tile", [this](View& root) {
                   auto& s = root.addComponent<AudioSource>();
                   s.setClip(coin);
                   s.Play();
               }};
    rt->instantiate(t, nullptr);
    EXPECT_EQ(device.plays().size(), 1u);
    EXPECT_EQ(device.liveVoices(), 1u) << "awake reuses the voice taken by the early Play";
}

TEST_F(AudioSourceTest, NewClipStopsTheOldOne) {
    AudioSource& s = makeSource(coin);
    s.Play();
    // The running voice belongs to the old clip. Swapping the clip stops it and does not start the
    // new one.
    s.setClip(tap);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, OutOfVoicesMeansSilentNotBroken) {
    // With a limit of one, the source made first gets the voice and the second is left with voice
    // 0. Its Play then does nothing, and the first source is not disturbed.
    device.setVoiceLimit(1);
    AudioSource& first = makeSource(coin);
    AudioSource& second = makeSource(tap);
    EXPECT_NE(first.voice(), 0u);
    EXPECT_EQ(second.voice(), 0u);
    second.Play();
    EXPECT_FALSE(second.isPlaying());
    first.Play();
    EXPECT_TRUE(first.isPlaying());
}

// Covers lookup by exact name, the rule for duplicate names and the entry for a clip that cannot
// be loaded. Clip pointers are compared directly, so a lookup has to return the very object that
// registration gave out.
TEST(AudioSystemTest, ClipRegistry) {
    RecordingAudioDevice device;
    device.addClip("tap", 0.25f);
    AudioSystem audio(&device);
    const AudioClip* tap = audio.registerClip("tap", "a.wav");
    ASSERT_NE(tap, nullptr);
    EXPECT_TRUE(tap->loaded());
    EXPECT_FLOAT_EQ(tap->duration(), 0.25f);
    EXPECT_EQ(audio.clip("tap"), tap);
    EXPECT_EQ(audio.clip("Tap"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(audio.clip("missing"), nullptr);
    // The second path is ignored and the caller gets the existing clip, so pointers already handed
    // out keep their meaning.
    EXPECT_EQ(audio.registerClip("tap", "b.wav"), tap) << "the first registration wins";

    // A missing file still registers, silently, so a sound table keeps its entry.
    const AudioClip* gone = audio.registerClip("gone", "/no/such/file.wav");
    ASSERT_NE(gone, nullptr);
    // Callers get a usable pointer either way and must ask loaded() to learn whether there is
    // sound behind it.
    EXPECT_FALSE(gone->loaded());
    EXPECT_EQ(audio.clip("gone"), gone);
}

// A runtime without a device accepts every audio call made here. Clips register but stay unloaded,
// playing has no effect, and the global pause flag is still kept.
TEST(AudioSystemTest, NoDeviceIsSilentAndSafe) {
    Services services;  // no audio device
    Runtime rt(services);
    const AudioClip* clip = rt.audio().registerClip("tap", "sounds/tap.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->loaded());
    View& v = rt.createRoot("speaker");
    auto& s = v.addComponent<AudioSource>();
    s.setClip(clip);
    s.setPitch(1.2f);
    s.Play();
    s.Pause();
    s.UnPause();
    EXPECT_FALSE(s.isPlaying());
    s.Stop();
    rt.audio().setPaused(true);
    EXPECT_TRUE(rt.audio().paused());
    // The source goes away without ever having had a voice, so its teardown must cope with nothing
    // to release.
    v.destroy();
    rt.step(0.016f);
}

// --- WAV -------------------------------------------------------------------------------

std::vector<std::uint8_t> wav(int format, int channels, int rate, int bits,
                              const std::vector<std::uint8_t>& data, int extraDataBytes = 0) {
    // Builds a WAV file in memory. The data chunk announces extraDataBytes more bytes than really
    // follow, which lets a test imitate a file that was cut short.
    std::vector<std::uint8_t> out;
    out.reserve(64 + data.size());  // also keeps GCC 12's bogus overflow warning away
    // Writes the lowest byte first, as RIFF wants, whatever the byte order of the machine running
    // the test.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(t[i]));
    };
    tag("RIFF");
    // The overall RIFF size stays 0, so the files decoded below also show that the decoder does
    // not depend on it.
    put32(0);
    tag("WAVE");
    tag("LIST");  // an unrelated odd-sized chunk, padded
    // The chunk says 3 bytes but 4 are written, because RIFF pads odd chunks to an even length. A
    // reader that forgets the pad would look for the next tag one byte too early.
    put32(3);
    for (char c : {'a', 'b', 'c', '\0'}) out.push_back(std::uint8_t(c));
    tag("fmt ");
    put32(16);
    put16(std::uint16_t(format));
    put16(std::uint16_t(channels));
    put32(std::uint32_t(rate));
    // Bytes per second, then bytes per frame: 16-bit stereo has 2 * 16 / 8 = 4 bytes a frame, so
    // 8000 frames a second make 32000.
    put32(std::uint32_t(rate * channels * bits / 8));
    put16(std::uint16_t(channels * bits / 8));
    put16(std::uint16_t(bits));
    tag("data");
    put32(std::uint32_t(data.size() + extraDataBytes));
    for (std::uint8_t b : data) out.push_back(b);
    return out;
}

TEST(WavTest, DecodesToWhatTheBackendTakes) {
    // One sound and the exact bytes expected after decoding. Format 1 is integer PCM and 3 is
    // float; outBits differs from bits where the decoder converts.
    struct Case {
        const char* what;
        int format, channels, bits;
        std::vector<std::uint8_t> data;
        int outBits;
        std::vector<std::uint8_t> samples;
    };
    // Going from 24 to 16 bits drops the lowest byte of each sample, so 11 22 33 becomes 22 33.
    // The float 1.0 becomes 7FFF and -0.5 becomes C000, which is -16384. In the last case a frame
    // is 4 bytes, so the fifth byte is left out.
    const std::vector<Case> cases = {
        {"8-bit kept", 1, 1, 8, {0, 128, 255, 7}, 8, {0, 128, 255, 7}},
        {"16-bit stereo kept", 1, 2, 16, {1, 2, 3, 4}, 16, {1, 2, 3, 4}},
        {"24-bit to 16",
         1,
         1,
         24,
         {0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC},
         16,
         {0x22, 0x33, 0xBB, 0xCC}},
        // 1.0 and -0.5 as little-endian floats; 2.0 is clipped.
        {"float to 16",
         3,
         1,
         32,
         {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xBF, 0x00, 0x00, 0x00, 0x40},
         16,
         {0xFF, 0x7F, 0x00, 0xC0, 0xFF, 0x7F}},
        {"partial frame dropped", 1, 2, 16, {1, 2, 3, 4, 5}, 16, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto w = decodeWav(wav(c.format, c.channels, 8000, c.bits, c.data), error);
        ASSERT_TRUE(w) << c.what << ": " << error;
        EXPECT_EQ(w->channels, c.channels) << c.what;
        EXPECT_EQ(w->sampleRate, 8000) << c.what;
        EXPECT_EQ(w->bitsPerSample, c.outBits) << c.what;
        EXPECT_EQ(w->samples, c.samples) << c.what;
    }
}

TEST(WavTest, RejectsWhatItCannotPlayWithAReason) {
    // The reason is a word that must occur in the error text, so the messages can be reworded as
    // long as that word stays.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    auto noData = wav(1, 1, 8000, 16, {});
    // With no samples, the last 8 bytes are exactly the data tag and its size.
    noData.erase(noData.end() - 8, noData.end());  // drop the data chunk header
    // The compressed case also has an odd sample size of 4 bits, yet the error must name the
    // compression. The surround case asks for 6 channels.
    const std::vector<Case> cases = {
        {"empty", {}, "RIFF"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "RIFF"},
        {"compressed", wav(2, 1, 8000, 4, {0}), "compressed"},
        {"surround", wav(1, 6, 8000, 16, {0}), "channels"},
        {"12-bit", wav(1, 1, 8000, 12, {0}), "bits"},
        {"no data", noData, "data"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(decodeWav(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(WavTest, TruncatedDataIsPlayedAsFarAsItGoes) {
    std::string error;
    // The chunk claims 1004 bytes but holds 4. Those are two 16-bit samples, which at 4 samples a
    // second last 0.5 s.
    auto w = decodeWav(wav(1, 1, 4, 16, {1, 0, 2, 0}, 1000), error);
    ASSERT_TRUE(w) << error;
    EXPECT_EQ(w->samples.size(), 4u);
    EXPECT_FLOAT_EQ(w->duration(), 0.5f);
}

TEST(WavTest, RecordingDeviceReadsTheLengthOfARealFile) {
    const auto path = std::filesystem::temp_directory_path() / "lp_audio_test_clip.wav";
    {
        // 50 frames of two bytes at 100 frames a second give the 0.5 s expected below.
        auto bytes = wav(1, 1, 100, 16, std::vector<std::uint8_t>(50 * 2, 0));
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // on disk before the device reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    RecordingAudioDevice device;
    AudioSystem audio(&device);
    const AudioClip* clip = audio.registerClip("file", path.string());
    // Deleting the file before the checks shows that the length was taken during registration and
    // not looked up later.
    std::filesystem::remove(path);
    ASSERT_TRUE(clip->loaded());
    EXPECT_FLOAT_EQ(clip->duration(), 0.5f);
}

// Reads a sound from the source tree. A failed read is recorded but does not end the test: the
// caller gets an empty array, which its own checks must then deal with.
std::vector<std::uint8_t> shipped(const char* name) {
    std::string error;
    auto bytes = readSoundFile(std::string(LP_SOURCE_DIR "/assets/sounds/") + name, error);
    EXPECT_TRUE(bytes) << error;
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

TEST(OggTest, TheHeaderSaysWhatTheDecoderGivesAndSlicesAddUp) {
    for (const char* name : {"tap.ogg", "music_3.ogg"}) {
        SCOPED_TRACE(name);
        const auto bytes = shipped(name);
        std::string error;
        const auto info = probeSound(bytes, error);
        ASSERT_TRUE(info) << error;
        const auto whole = decodeSound(bytes, error);
        ASSERT_TRUE(whole) << error;
        EXPECT_EQ(whole->channels, info->channels);
        EXPECT_EQ(whole->sampleRate, info->sampleRate);
        EXPECT_EQ(whole->bitsPerSample, 16);
        EXPECT_NEAR(whole->duration(), info->duration, 1e-4);
        // Decoded a few hundred frames at a time, as the device spreads it over frames.
        auto decoder = SoundDecoder::open(bytes, error);
        ASSERT_TRUE(decoder) << error;
        int steps = 0;
        while (!decoder->done()) {
            // Each step decodes a bounded slice, and done() turns true once the sound is complete.
            // Only then does take() hand over the samples.
            ASSERT_TRUE(decoder->step(333, error)) << error;
            ++steps;
        }
        // More than one step proves that the work was really split up.
        EXPECT_GT(steps, 1);
        EXPECT_EQ(decoder->take().samples, whole->samples);
    }
}

// A streamed loop reads on across the end of the sound: what comes out must be the whole sound
// and then its start again, sample for sample, so the seam sounds as the file does.
TEST(OggTest, AStreamReadAcrossTheEndOfALoopIsTheSoundTwiceOver) {
    for (const char* name : {"swipe.ogg", "music_3.ogg"}) {
        SCOPED_TRACE(name);
        const auto bytes = shipped(name);
        std::string error;
        const auto whole = decodeSound(bytes, error);
        ASSERT_TRUE(whole) << error;
        // The decoded samples are bytes, two for each 16-bit value. Copying them gives the same
        // type that read() fills, without casting the byte buffer.
        std::vector<std::int16_t> want(whole->samples.size() / 2);
        std::memcpy(want.data(), whole->samples.data(), whole->samples.size());
        const std::size_t frames = want.size() / static_cast<std::size_t>(whole->channels);

        // Reads of an odd size, so the seam falls inside one of them.
        auto decoder = SoundDecoder::open(bytes, error);
        ASSERT_TRUE(decoder) << error;
        std::vector<std::int16_t> got, chunk;
        // Read until two full passes and a little more are in hand, which also keeps the
        // comparisons below within the vector. With 10000 frames a read takes 3333 + 17 = 3350, so
        // the third read runs from 6700 to 10050 and crosses the seam.
        while (got.size() < want.size() * 2 + 100) {
            ASSERT_TRUE(decoder->read(frames / 3 + 17, true, chunk, error)) << error;
            ASSERT_EQ(chunk.size(), (frames / 3 + 17) * whole->channels) << "full reads on a loop";
            got.insert(got.end(), chunk.begin(), chunk.end());
        }
        ASSERT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << "the first time";
        ASSERT_TRUE(std::equal(want.begin(), want.end(), got.begin() + want.size()))
            << "after the seam";

        // Not looping: the sound once, then nothing.
        decoder = SoundDecoder::open(bytes, error);
        got.clear();
        // The end of the sound is a successful read with an empty chunk, not an error, and asking
        // again gives the same answer.
        do {
            ASSERT_TRUE(decoder->read(4000, false, chunk, error)) << error;
            got.insert(got.end(), chunk.begin(), chunk.end());
        } while (!chunk.empty());
        EXPECT_EQ(got, want);
        EXPECT_TRUE(decoder->read(4000, false, chunk, error));
        EXPECT_TRUE(chunk.empty());
    }
}

TEST(OggTest, RefusesWhatItCannotPlayWithAReason) {
    const auto good = shipped("coin.ogg");
    // An Ogg page with one segment has a 28-byte header, and the Vorbis identification packet is
    // 30 bytes, which makes 58.
    auto firstPageOnly = good;
    firstPageOnly.resize(58);  // the identification page, nothing after
    auto surround = good;
    // The packet starts with a type byte, the six letters of vorbis and a 4-byte version, so the
    // channel count is at offset 11. The page checksum is not updated, and the error must still
    // name the channels.
    surround[28 + 11] = 6;  // the channel count of the identification header
    auto notVorbis = good;
    notVorbis[28 + 1] = 'V';
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"magic only", {'O', 'g', 'g', 'S'}, "Ogg Vorbis"},
        {"another codec", notVorbis, "Ogg Vorbis"},
        {"surround", surround, "channels"},
        {"cut after its header", firstPageOnly, "cut"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(probeSound(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // Cleared so that the next check sees the decoder's own message. Its wording is left open;
        // it just has to say something.
        error.clear();
        EXPECT_FALSE(decodeSound(c.bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Damage past the header passes the probe; the decoder then says so instead of crashing.
    auto scrambled = good;
    for (std::size_t i = 200; i < scrambled.size(); i += 7) scrambled[i] ^= 0x5A;
    std::string error;
    auto decoded = decodeSound(scrambled, error);
    // Either outcome will do, as long as a failure comes with a message.
    EXPECT_TRUE(decoded || !error.empty());
}

TEST(AudioLogTest, AClipThatDoesNotLoadIsOneLineOnTheGameLog) {
    RecordingAudioDevice device;
    // Set before the clips are registered, because loading is tried during registration.
    device.setFailLoads(true);
    Services services;
    services.audioDevice = &device;
    Runtime rt(services);
    std::ostringstream captured;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured);
    // The logger is shared by the whole process, so the sink is added for this test and taken off
    // again before the stream it writes to goes away. pop_back relies on nobody adding another
    // sink in between.
    debugLog().sinks().push_back(sink);
    ::testing::internal::CaptureStdout();
    rt.audio().registerClip("coin", "sounds/coin.wav");
    rt.audio().registerClip("coin", "sounds/other.wav");  // a second path for the same name
    // Flushed before the text is read, so that both messages have reached the captured stream.
    debugLog().flush();
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    debugLog().sinks().pop_back();
    EXPECT_EQ(out, "");  // never spdlog's default logger on stdout
    EXPECT_NE(captured.str().find("audio: clip 'coin' did not load"), std::string::npos)
        << captured.str();
    EXPECT_NE(captured.str().find("already registered"), std::string::npos) << captured.str();
}

}  // namespace
}  // namespace lp
