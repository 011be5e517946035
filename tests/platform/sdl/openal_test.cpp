// The OpenAL backend on OpenAL Soft's null driver (ALSOFT_DRIVERS=null): real sources and
// buffers, nothing heard.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/sdl/openal_device.h"
#include "platform/sdl/sdl_fixture.h"

namespace lp {
namespace {

// A mono 16-bit sine WAV of the given length.
std::string writeTone(const std::string& name, float seconds) {
    const int rate = 22050;
    const int n = static_cast<int>(seconds * rate);
    std::string bytes;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<char>(v));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    bytes += "RIFF";
    u32(36 + n * 2);
    bytes += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    bytes += "data";
    u32(n * 2);
    for (int i = 0; i < n; ++i)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(8000 * std::sin(6.2831853 * 440 * i / rate))));
    return test::writeFixture(name, bytes);
}

std::unique_ptr<OpenAlDevice> openDevice() {
    std::string error;
    auto device = OpenAlDevice::create(error);
    EXPECT_TRUE(device) << error;
    return device;
}

TEST(OpenAlDevice, PlaysRestartsAndAppliesItsParameters) {
    auto al = openDevice();
    ASSERT_TRUE(al);
    std::string error;
    const ClipId clip = al->loadClip("tone", writeTone("tone.wav", 2.0f), error);
    ASSERT_NE(clip, 0u) << error;
    EXPECT_NEAR(al->clipDuration(clip), 2.0f, 0.01f);
    const VoiceId v = al->createVoice();
    ASSERT_NE(v, 0u);
    EXPECT_FALSE(al->isPlaying(v));

    al->play(v, clip, {0.5f, std::exp2(-4.0f / 12.0f), true});
    EXPECT_TRUE(al->isPlaying(v));
    EXPECT_EQ(al->sourceClip(v), clip);
    const VoiceParams p = al->sourceParams(v);
    EXPECT_FLOAT_EQ(p.volume, 0.5f);
    EXPECT_NEAR(p.pitch, 0.7937f, 1e-4f);
    EXPECT_TRUE(p.loop);
    al->setPitch(v, 2.0f);
    al->setVolume(v, 3.0f);  // clamped
    al->setLoop(v, false);
    EXPECT_FLOAT_EQ(al->sourceParams(v).pitch, 2.0f);
    EXPECT_FLOAT_EQ(al->sourceParams(v).volume, 1.0f);
    EXPECT_FALSE(al->sourceParams(v).loop);

    // The null driver mixes in real time on its own thread: wait (generously, for a loaded
    // machine) until the play position has moved, then play starts over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (al->playPosition(v) <= 0.05f && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const float before = al->playPosition(v);
    EXPECT_GT(before, 0.05f);
    al->play(v, clip, {});
    EXPECT_LT(al->playPosition(v), before);
    EXPECT_TRUE(al->isPlaying(v));

    al->pause(v);
    EXPECT_FALSE(al->isPlaying(v));
    al->resume(v);
    EXPECT_TRUE(al->isPlaying(v));
    al->stop(v);
    EXPECT_FALSE(al->isPlaying(v));
    al->resume(v);  // only a paused voice resumes
    EXPECT_FALSE(al->isPlaying(v));
}

TEST(OpenAlDevice, GlobalPauseKeepsVoicesPlayingAndHoldsNewOnes) {
    auto al = openDevice();
    ASSERT_TRUE(al);
    std::string error;
    const ClipId clip = al->loadClip("tone", writeTone("tone.wav", 2.0f), error);
    const VoiceId a = al->createVoice(), b = al->createVoice();
    al->play(a, clip, {});
    al->pauseAll();
    EXPECT_TRUE(al->isPlaying(a));
    al->play(b, clip, {});
    EXPECT_TRUE(al->isPlaying(b));
    al->resumeAll();
    EXPECT_TRUE(al->isPlaying(a));
    EXPECT_TRUE(al->isPlaying(b));
}

TEST(OpenAlDevice, ShortClipsFinishAndBadInputIsRefused) {
    auto al = openDevice();
    ASSERT_TRUE(al);
    std::string error;
    const ClipId clip = al->loadClip("blip", writeTone("blip.wav", 0.05f), error);
    ASSERT_NE(clip, 0u) << error;
    const VoiceId v = al->createVoice();
    al->play(v, clip, {});
    for (int i = 0; i < 1000 && al->isPlaying(v); ++i)  // up to 10 s on a loaded machine
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(al->isPlaying(v));

    EXPECT_EQ(al->loadClip("none", "/no/such.wav", error), 0u);
    EXPECT_NE(error.find("/no/such.wav"), std::string::npos) << error;
    EXPECT_EQ(al->loadClip("junk", test::writeFixture("junk.wav", "RIFF nonsense"), error), 0u);
    // Unknown ids are ignored.
    al->play(9999, clip, {});
    al->stop(9999);
    EXPECT_FALSE(al->isPlaying(9999));
    al->unloadClip(clip);
    al->play(v, clip, {});
    EXPECT_FALSE(al->isPlaying(v));
}

// Waits (up to 10 s on a loaded machine) for a voice to finish; whether it did.
bool finishes(OpenAlDevice& al, VoiceId v) {
    for (int i = 0; i < 1000 && al.isPlaying(v); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !al.isPlaying(v);
}

TEST(OpenAlDevice, SleepsAfterASilenceAndWakesForTheNextSound) {
    auto al = openDevice();
    ASSERT_TRUE(al);
    std::string error;
    const ClipId clip = al->loadClip("blip", writeTone("blip.wav", 0.05f), error);
    const ClipId tone = al->loadClip("tone", writeTone("tone.wav", 2.0f), error);
    ASSERT_NE(clip, 0u) << error;
    const VoiceId v = al->createVoice();
    al->play(v, tone, {});
    al->settle(0.0);
    al->settle(50.0);
    EXPECT_FALSE(al->idleSuspended()) << "a playing voice keeps it awake";
    al->stop(v);
    EXPECT_GT(al->settle(60.0), 0.0);  // the silence starts now
    EXPECT_FALSE(al->idleSuspended());
    // The stopped tone fades out over two mixes; the device sleeps only after that.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(std::isinf(al->settle(61.5)));
    EXPECT_TRUE(al->idleSuspended());

    // A sleeping device would hold the sound forever: the next play wakes it.
    al->play(v, clip, {});
    EXPECT_FALSE(al->idleSuspended());
    EXPECT_TRUE(finishes(*al, v));

    // Under the global pause a new sound waits for the resume, as it does awake.
    al->settle(70.0);
    al->settle(71.5);
    ASSERT_TRUE(al->idleSuspended());
    al->pauseAll();
    al->play(v, clip, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(al->isPlaying(v));
    al->resumeAll();
    EXPECT_TRUE(finishes(*al, v));
}

// Runs settle() until every clip is decoded (each call decodes a slice); how many calls it took.
int settleUntilDecoded(OpenAlDevice& al) {
    int calls = 0;
    for (double t = 0; al.clipsWaiting() > 0 && calls < 100000; t += 0.016) {
        al.settle(t);
        ++calls;
    }
    return calls;
}

TEST(OpenAlDevice, OggClipsDecodeLaterEffectsPlayAtOnceAndMusicStreams) {
    std::string opening;
    // Streaming, as the browser has it.
    auto al = OpenAlDevice::create(opening, {5.0f, 1.0f, 3, false});
    ASSERT_TRUE(al) << opening;
    EXPECT_FALSE(al->compactLoops());
    EXPECT_EQ(al->mixRate(), OpenAlDevice::kMixRate) << "the music's rate: no resampling";
    std::string error;
    const ClipId tap = al->loadClip("tap", LP_SOURCE_DIR "/assets/sounds/tap.ogg", error);
    const ClipId bonus = al->loadClip("bonus", LP_SOURCE_DIR "/assets/sounds/bonus.ogg", error);
    const ClipId music = al->loadClip("music", LP_SOURCE_DIR "/assets/sounds/music_1.ogg", error);
    ASSERT_NE(tap, 0u) << error;
    ASSERT_NE(bonus, 0u) << error;
    ASSERT_NE(music, 0u) << error;
    EXPECT_EQ(al->clipsWaiting(), 0u) << "loading reads headers only; music is never decoded";
    EXPECT_NEAR(al->clipDuration(music), 38.4f, 0.01f) << "known before decoding";
    for (int i = 0; i < 5; ++i) al->settle(i * 0.016);
    EXPECT_EQ(al->clipBytes(tap), 0u) << "no samples for an effect not played yet";
    EXPECT_EQ(al->clipBytes(bonus), 0u);

    // An effect cannot wait: played the first time, it decodes on the spot and sounds now,
    // the whole of it; the others stay as they were.
    const VoiceId v = al->createVoice();
    al->play(v, tap, {});
    EXPECT_TRUE(al->isPlaying(v));
    EXPECT_EQ(al->sourceClip(v), tap);
    EXPECT_EQ(al->clipsWaiting(), 0u);
    std::string decoding;
    const auto tapPcm = loadSoundFile(LP_SOURCE_DIR "/assets/sounds/tap.ogg", decoding);
    ASSERT_TRUE(tapPcm) << decoding;
    EXPECT_EQ(al->clipBytes(tap), tapPcm->samples.size());
    EXPECT_NEAR(al->clipDuration(tap), tapPcm->duration(), 1e-4f);
    EXPECT_EQ(al->clipBytes(bonus), 0u);

    // The music plays at once from its stream, which holds a few seconds, not the loop.
    const VoiceId m = al->createVoice();
    EXPECT_EQ(al->streamBytes(m), 0u);
    al->play(m, music, {0.5f, 1.0f, true});
    EXPECT_TRUE(al->isPlaying(m));
    EXPECT_EQ(al->sourceClip(m), music);
    EXPECT_FLOAT_EQ(al->sourceParams(m).volume, 0.5f);
    EXPECT_TRUE(al->sourceParams(m).loop);
    for (int i = 0; i < 5; ++i) al->settle(1.0 + i * 0.016);
    const std::size_t whole = static_cast<std::size_t>(38.4 * OpenAlDevice::kMixRate * 2);
    EXPECT_GT(al->streamBytes(m), 0u);
    EXPECT_LT(al->streamBytes(m), whole / 8);
    // A voice goes from a clip to a stream and back (a paused one keeps its source).
    al->play(v, tap, {});
    al->pause(v);
    al->play(v, music, {1.0f, 1.0f, true});
    EXPECT_TRUE(al->isPlaying(v));
    EXPECT_EQ(al->sourceClip(v), music);
    al->pause(v);
    al->play(v, tap, {});
    EXPECT_EQ(al->sourceClip(v), tap);
    EXPECT_EQ(al->streamBytes(v), 0u);

    // A loop nobody plays takes nothing; one stopped right after its play never sounds.
    const ClipId again = al->loadClip("again", LP_SOURCE_DIR "/assets/sounds/music_2.ogg", error);
    EXPECT_EQ(al->clipsWaiting(), 0u);
    const VoiceId w = al->createVoice();
    al->play(w, again, {1.0f, 1.0f, true});
    al->stop(w);
    EXPECT_FALSE(al->isPlaying(w));
    for (int i = 0; i < 5; ++i) al->settle(2.0 + i * 0.016);
    EXPECT_FALSE(al->isPlaying(w));
    EXPECT_EQ(al->streamBytes(w), 0u);

    EXPECT_EQ(al->loadClip("junk", test::writeFixture("junk.ogg", "OggS nonsense"), error), 0u);
    EXPECT_NE(error.find("junk.ogg"), std::string::npos) << error;
}

// A streamed loop, with buffers short enough that the test crosses its end several times: the
// source must never run dry, and what it has played must keep up with the clock.
TEST(OpenAlDevice, AStreamedLoopPlaysOnAcrossItsEndWithoutAGap) {
    std::string error;
    auto al = OpenAlDevice::create(error, {0.1f, 0.1f, 3, false});
    ASSERT_TRUE(al) << error;
    const ClipId clip = al->loadClip("swipe", LP_SOURCE_DIR "/assets/sounds/swipe.ogg", error);
    ASSERT_NE(clip, 0u) << error;
    const float length = al->clipDuration(clip);
    ASSERT_NEAR(length, 0.5f, 0.01f);
    EXPECT_EQ(al->clipsWaiting(), 0u) << "streamed, never decoded whole";

    const VoiceId v = al->createVoice();
    using Clock = std::chrono::steady_clock;
    // Runs settle() as a frame loop would for `seconds`; the seconds played, wraps counted.
    auto run = [&](double seconds, int& wraps) {
        double played = 0;
        float last = al->playPosition(v);
        const auto t0 = Clock::now();
        for (;;) {
            const double now = std::chrono::duration<double>(Clock::now() - t0).count();
            if (now >= seconds) break;
            al->settle(100 + now);
            EXPECT_TRUE(al->isPlaying(v)) << "at " << now << " s";
            const float at = al->playPosition(v);
            if (at + 1e-4f < last) ++wraps;
            played += at >= last ? at - last : at + length - last;
            last = at;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return played;
    };
    al->play(v, clip, {0.8f, 1.0f, true});
    int wraps = 0;
    const auto t0 = Clock::now();
    const double played = run(1.2, wraps);
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_GE(wraps, 2);
    EXPECT_EQ(al->underruns(), 0);
    // The mixer moves in periods: what is played trails the clock by at most a few of them.
    EXPECT_NEAR(played, took, 0.25);

    // Volume reaches the stream's source; a pause holds its place and it plays on after.
    al->setVolume(v, 0.3f);
    EXPECT_FLOAT_EQ(al->sourceParams(v).volume, 0.3f);
    al->pause(v);
    EXPECT_FALSE(al->isPlaying(v));
    const float held = al->playPosition(v);
    for (int i = 0; i < 20; ++i) {
        al->settle(200 + i * 0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FLOAT_EQ(al->playPosition(v), held);
    al->resume(v);
    wraps = 0;
    run(0.6, wraps);
    EXPECT_GE(wraps, 1);
    EXPECT_EQ(al->underruns(), 0);

    // A frame far later than the queue lasts: the source runs dry, and the next settle() starts
    // it again.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(al->isPlaying(v)) << "a dry stream still plays, for the game";
    run(0.3, wraps);
    EXPECT_EQ(al->underruns(), 1);

    // Not looping: it plays to the end of the sound and stops there.
    al->setLoop(v, false);
    EXPECT_FALSE(al->sourceParams(v).loop);
    bool stopped = false;
    for (int i = 0; i < 200 && !stopped; ++i) {
        al->settle(300 + i * 0.01);
        stopped = !al->isPlaying(v);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(stopped);
    al->stop(v);
    EXPECT_EQ(al->streamBytes(v), 0u);
}

// On the desktop a long clip is decoded once it is played, into one looping 16-bit buffer,
// and emptied again once nothing holds it.
TEST(OpenAlDevice, ALongClipPlaysFromOneBufferOnlyWhileHeld) {
    std::string error;
    auto al = OpenAlDevice::create(error, {0.1f, 1.0f, 3, true});
    ASSERT_TRUE(al) << error;
    ASSERT_TRUE(al->compactLoops());
    const ClipId swipe = al->loadClip("swipe", LP_SOURCE_DIR "/assets/sounds/swipe.ogg", error);
    const ClipId music = al->loadClip("music", LP_SOURCE_DIR "/assets/sounds/music_1.ogg", error);
    ASSERT_NE(swipe, 0u) << error;
    ASSERT_NE(music, 0u) << error;
    EXPECT_EQ(al->clipsWaiting(), 0u) << "nothing decoded before it is played";
    EXPECT_EQ(al->clipBytes(music), 0u);

    const VoiceId m = al->createVoice();
    al->play(m, music, {0.5f, 1.0f, true});
    EXPECT_TRUE(al->isPlaying(m)) << "waiting for its samples counts as playing";
    EXPECT_EQ(al->clipsWaiting(), 1u);
    const int calls = settleUntilDecoded(*al);
    EXPECT_GT(calls, 1) << "decoded in slices, not within one frame";
    EXPECT_TRUE(al->isPlaying(m));
    EXPECT_EQ(al->sourceClip(m), music);
    EXPECT_TRUE(al->sourceParams(m).loop);
    EXPECT_FLOAT_EQ(al->sourceParams(m).volume, 0.5f);
    EXPECT_EQ(al->streamBytes(m), 0u);
    const double frames = 38.4 * OpenAlDevice::kMixRate;
    EXPECT_NEAR(static_cast<double>(al->clipBytes(music)), 2 * frames, 128) << "two bytes a sample";
    EXPECT_EQ(al->settle(50.0), std::numeric_limits<double>::infinity())
        << "a looping buffer needs no look until the game changes something";

    // The buffer loops by itself across its end, with no refills.
    const VoiceId v = al->createVoice();
    al->play(v, swipe, {0.8f, 1.0f, true});
    settleUntilDecoded(*al);
    ASSERT_TRUE(al->isPlaying(v));
    const float length = al->clipDuration(swipe);
    int wraps = 0;
    float last = al->playPosition(v);
    for (int i = 0; i < 120; ++i) {
        al->settle(60.0 + i * 0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const float at = al->playPosition(v);
        EXPECT_TRUE(al->isPlaying(v));
        if (at + 1e-4f < last) ++wraps;
        last = at;
    }
    EXPECT_GE(wraps, 1) << length;
    EXPECT_EQ(al->underruns(), 0);

    // Stopped, or the voice moved to another clip: the buffer is emptied after the fade.
    al->play(m, swipe, {1.0f, 1.0f, true});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 3; ++i) al->settle(70.0 + i);
    EXPECT_EQ(al->clipBytes(music), 0u);
    EXPECT_GT(al->clipBytes(swipe), 0u) << "two voices play it still";
    al->stop(m);
    al->stop(v);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 3; ++i) al->settle(80.0 + i);
    EXPECT_EQ(al->clipBytes(swipe), 0u);

    // Played again, it is read from its file again; one stopped while decoding is let go.
    al->play(m, music, {1.0f, 1.0f, true});
    settleUntilDecoded(*al);
    EXPECT_TRUE(al->isPlaying(m));
    EXPECT_GT(al->clipBytes(music), 0u);
    al->play(v, swipe, {1.0f, 1.0f, true});
    al->stop(v);
    EXPECT_FALSE(al->isPlaying(v));
    al->settle(90.0);
    EXPECT_EQ(al->clipsWaiting(), 0u);
    EXPECT_EQ(al->clipBytes(swipe), 0u);
}

// Decoded a slice a frame straight into the mixer's buffer, the loop holds the file's samples,
// no more and no fewer (its seam is the file's own), also when it is let go half decoded and
// played again.
TEST(OpenAlDevice, ALongClipDecodedInSlicesHoldsTheFilesOwnSamples) {
    const std::string path = LP_SOURCE_DIR "/assets/sounds/music_2.ogg";
    std::string error;
    const auto whole = loadSoundFile(path, error);
    ASSERT_TRUE(whole) << error;
    ASSERT_EQ(whole->bitsPerSample, 16);
    std::vector<std::int16_t> expected(whole->samples.size() / 2);
    std::memcpy(expected.data(), whole->samples.data(), expected.size() * 2);

    auto al = OpenAlDevice::create(error, {0.1f, 1.0f, 3, true});
    ASSERT_TRUE(al) << error;
    const ClipId music = al->loadClip("music", path, error);
    ASSERT_NE(music, 0u) << error;
    const VoiceId m = al->createVoice();
    const VoiceId other = al->createVoice();
    const ClipId tone = al->loadClip("tone", writeTone("tone.wav", 0.5f), error);

    // A first start let go before its last slice, then played to the end.
    al->play(m, music, {1.0f, 1.0f, true});
    al->settle(0.0);  // the first look decodes nothing
    al->settle(0.016);
    ASSERT_EQ(al->clipsWaiting(), 1u) << "one slice is not the whole loop";
    al->play(m, tone, {1.0f, 1.0f, false});
    al->settle(0.032);
    EXPECT_EQ(al->clipsWaiting(), 0u);
    EXPECT_EQ(al->clipBytes(music), 0u) << "nothing kept of a loop nobody plays";

    for (VoiceId v : {m, other}) {
        al->play(v, music, {1.0f, 1.0f, true});
        settleUntilDecoded(*al);
        ASSERT_EQ(al->sourceClip(v), music);
        const std::vector<std::int16_t> held = al->clipSamples(music);
        if (held.empty()) GTEST_SKIP() << "this OpenAL keeps its samples where they cannot be read";
        ASSERT_EQ(held.size(), expected.size());
        EXPECT_TRUE(held == expected) << "voice " << v;
    }
    al->stop(m);
    al->stop(other);
    (void)error;
}

// The file with its last page claiming `frames` sample frames, its checksum made again.
std::string withClaimedLength(const std::string& path, std::uint64_t frames) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t page = bytes.rfind("OggS");
    std::size_t size = 27 + static_cast<unsigned char>(bytes[page + 26]);
    for (std::size_t i = 0; i < static_cast<unsigned char>(bytes[page + 26]); ++i)
        size += static_cast<unsigned char>(bytes[page + 27 + i]);
    for (int i = 0; i < 8; ++i) bytes[page + 6 + i] = static_cast<char>(frames >> (8 * i));
    for (int i = 0; i < 4; ++i) bytes[page + 22 + i] = 0;
    std::uint32_t crc = 0;
    for (std::size_t i = page; i < page + size; ++i) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 24;
        for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) bytes[page + 22 + i] = static_cast<char>(crc >> (8 * i));
    return test::writeFixture("claimed-" + std::to_string(frames) + ".ogg", bytes);
}

// A header that tells the wrong length (a damaged or odd file): the loop holds what the
// stream decodes to, as a whole decode of the file gives it, and a claim of hours is not
// taken at its word before a sample is decoded.
TEST(OpenAlDevice, ALongClipWhoseHeaderMisstatesItsLengthHoldsWhatItDecodesTo) {
    const std::string path = LP_SOURCE_DIR "/assets/sounds/music_2.ogg";
    std::string error;
    const auto info = probeSoundFile(path, error);
    ASSERT_TRUE(info) << error;
    for (const std::uint64_t claimed :
         {info->frames + 22050, std::uint64_t{10} * 3600 * 22050, std::uint64_t{1} << 40}) {
        SCOPED_TRACE(claimed);
        const std::string damaged = withClaimedLength(path, claimed);
        const auto whole = loadSoundFile(damaged, error);
        ASSERT_TRUE(whole) << error;
        auto al = OpenAlDevice::create(error, {0.1f, 1.0f, 3, true});
        ASSERT_TRUE(al) << error;
        const ClipId music = al->loadClip("music", damaged, error);
        ASSERT_NE(music, 0u) << error;
        const VoiceId v = al->createVoice();
        al->play(v, music, {1.0f, 1.0f, true});
        settleUntilDecoded(*al);
        EXPECT_EQ(al->sourceClip(v), music);
        EXPECT_EQ(al->clipBytes(music), whole->samples.size());
        al->stop(v);
    }
}

TEST(OpenAlDevice, AHiddenWindowFadesOutThenSleepsAndComesBack) {
    auto al = openDevice();
    ASSERT_TRUE(al);
    std::string error;
    const ClipId tone = al->loadClip("tone", writeTone("tone.wav", 2.0f), error);
    const VoiceId v = al->createVoice();
    al->play(v, tone, {1.0f, 1.0f, true});
    al->settle(0.0, true);
    EXPECT_FALSE(al->hiddenSuspended()) << "the output fades out first";
    al->settle(1.0, true);
    EXPECT_TRUE(al->hiddenSuspended());
    EXPECT_TRUE(al->isPlaying(v)) << "the music is held, not stopped";
    const float at = al->playPosition(v);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FLOAT_EQ(al->playPosition(v), at) << "the mixer sleeps";
    al->settle(2.0, false);
    EXPECT_FALSE(al->hiddenSuspended());
    EXPECT_TRUE(al->isPlaying(v));
    EXPECT_FALSE(al->idleSuspended());
}

TEST(OpenAlDevice, TheAudioSystemDrivesIt) {
    auto al = openDevice();
    ASSERT_TRUE(al);
    AudioSystem system(al.get());
    const AudioClip* clip = system.registerClip("tone", writeTone("tone.wav", 2.0f));
    ASSERT_TRUE(clip->loaded());
    const VoiceId voice = system.createVoice();
    system.play(voice, clip, {1.0f, 1.5f, false});
    EXPECT_TRUE(system.isPlaying(voice));
    EXPECT_FLOAT_EQ(al->sourceParams(voice).pitch, 1.5f);
    system.setPaused(true);
    EXPECT_TRUE(system.isPlaying(voice));
    system.setPaused(false);
    system.destroyVoice(voice);
    EXPECT_FALSE(al->isPlaying(voice));
}

}  // namespace
}  // namespace lp
