#include "platform/late_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/runtime.h"
#include "platform/services.h"

namespace lp {
namespace {

using Op = RecordingAudioDevice::Op;

// The game's sound table and its music as the scenes set them up, before the device opens.
class LateAudioTest : public ::testing::Test {
  protected:
    LateAudioTest() {
        device.addClip("music", 30.0f);
        device.addClip("tap", 0.5f);
        services.audioDevice = &late;
        rt = std::make_unique<Runtime>(services);
        music = rt->audio().registerClip("music", "sounds/music.ogg");
        tap = rt->audio().registerClip("tap", "sounds/tap.ogg");
    }
    AudioSource& source(const AudioClip* clip) {
        auto& s = rt->createRoot("speaker").addComponent<AudioSource>();
        s.setClip(clip);
        return s;
    }

    RecordingAudioDevice device;
    LateAudioDevice late;
    Services services;
    std::unique_ptr<Runtime> rt;
    const AudioClip* music = nullptr;
    const AudioClip* tap = nullptr;
};

TEST_F(LateAudioTest, BeforeTheDeviceOpensNothingSoundsAndTheMusicWaitsPlaying) {
    AudioSource& loop = source(music);
    AudioSource& effect = source(tap);
    loop.setLoop(true);
    loop.setVolume(0.25f);
    loop.Play();
    effect.Play();
    EXPECT_TRUE(music->loaded()) << "a clip is known by name before the device opens";
    EXPECT_TRUE(loop.isPlaying()) << "the music counts as playing, so it is not started twice";
    EXPECT_FALSE(effect.isPlaying()) << "an effect nobody could hear is over at once";
    EXPECT_TRUE(device.calls().empty());

    late.attach(device);
    // Only the music starts, with the volume and loop it has now; the effect is gone.
    auto plays = device.plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "music");
    EXPECT_FLOAT_EQ(plays[0].params.volume, 0.25f);
    EXPECT_TRUE(plays[0].params.loop);
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_EQ(device.liveVoices(), 2u);

    // From now on every call reaches the device, on the voices it made.
    effect.Play();
    loop.setVolume(0.5f);
    ASSERT_EQ(device.plays().size(), 2u);
    EXPECT_EQ(device.plays()[1].clip, "tap");
    EXPECT_TRUE(effect.isPlaying());
    EXPECT_FLOAT_EQ(device.voiceParams(device.plays()[0].voice)->volume, 0.5f);
    device.advance(0.6f);
    EXPECT_FALSE(effect.isPlaying());

    rt.reset();  // the runtime lets go of its voices and clips through the stand-in
    EXPECT_EQ(device.liveVoices(), 0u);
}

TEST_F(LateAudioTest, WhatStoppedPausedOrWasPausedAllIsCarriedOver) {
    AudioSource& stopped = source(music);
    stopped.setLoop(true);
    stopped.Play();
    stopped.Stop();
    AudioSource& held = source(music);
    held.setLoop(true);
    held.Play();
    held.Pause();
    EXPECT_FALSE(held.isPlaying());
    rt->audio().setPaused(true);

    late.attach(device);
    // The held loop is started and paused at once, so UnPause carries on; the stopped one
    // never starts; the global pause holds.
    ASSERT_EQ(device.plays().size(), 1u);
    EXPECT_TRUE(device.globallyPaused());
    EXPECT_FALSE(held.isPlaying());
    held.UnPause();
    EXPECT_TRUE(held.isPlaying());
    EXPECT_FALSE(stopped.isPlaying());
    const auto& calls = device.calls();
    EXPECT_NE(std::find_if(calls.begin(), calls.end(), [](auto& c) { return c.op == Op::Pause; }),
              calls.end());
}

TEST_F(LateAudioTest, AClipTheDeviceRefusesStaysSilent) {
    device.setFailLoads(true);
    AudioSource& loop = source(music);
    loop.setLoop(true);
    loop.Play();
    late.attach(device);
    EXPECT_TRUE(device.plays().empty());
    EXPECT_FALSE(loop.isPlaying());
    loop.Play();  // still nothing, and nothing breaks
    EXPECT_TRUE(device.plays().empty());
}

}  // namespace
}  // namespace lp
