/*
 * Checks the sound manager by what it asks a recording audio device to play: which clip, on which
 * voice, at which pitch. Each test of the fixture class builds a game, empties the device's call
 * list and then drives the manager through its singleton. Muted or repeated requests show up as
 * calls that are missing from the list.
 */
#include "audio/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "progress/game_settings.h"
#include "support/game_fixture.h"

namespace lp {
namespace {

TEST(SoundManager, PitchForIdxWalksTheScaleAndWraps) {
    const float expected[] = {0.7937f, 0.8909f, 1.0f,    1.0595f, 1.1892f,
                              1.3348f, 1.4983f, 1.5874f, 1.7818f};
    // Eighteen indices run through the nine pitches twice, so index 9 must give 0.7937 again, as
    // index 0 does.
    for (int i = 0; i < 18; ++i) {
        EXPECT_NEAR(LPSoundManager::PitchForIdx(i), expected[i % 9], 1e-4) << i;
    }
}

class SoundManagerTest : public ::testing::Test {
  protected:
    SoundManagerTest() { f.game().audio().clearCalls(); }  // the game's music has started
    testing::GameFixture f;
    // Must stay below f: members are initialised in order of declaration, and this one
    // dereferences the instance at once.
    LPSoundManager& sm = *LPSoundManager::instance;
    std::vector<RecordingAudioDevice::Call> plays() { return f.game().audio().plays(); }
};

TEST_F(SoundManagerTest, PlayRestartsOneSourcePerEffectAtThePitchGiven) {
    sm.Play("tap", 1.0f);
    sm.Play("tap", 1.0f);
    sm.Play("correct", 1.5f);
    auto p = plays();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].clip, "tap");
    EXPECT_EQ(p[0].voice, p[1].voice);  // the same source restarts, no layering
    EXPECT_EQ(p[2].clip, "correct");
    EXPECT_FLOAT_EQ(p[2].params.pitch, 1.5f);
}

TEST_F(SoundManagerTest, SoundSwitchSilencesPlayButNotStop) {
    sm.Play("hint", 1.0f);
    LPGameSettings::instance->setSound(false);
    EXPECT_FALSE(sm.sound());
    sm.Play("hint", 2.0f);
    sm.Play("nothing-of-that-name", 1.0f);
    EXPECT_EQ(plays().size(), 1u);
    sm.Stop("hint");
    EXPECT_FALSE(sm.sounds[4].isPlaying());
}

TEST_F(SoundManagerTest, MusicIsRememberedOnceUntilStopped) {
    Sound theme;
    theme.clip = f.rt().audio().registerClip("theme", LP_SOURCE_DIR "/assets/sounds/swipe.ogg");
    theme.AddSource(sm.view().addComponent<AudioSource>());
    sm.sounds.push_back(theme);
    sm.PlayMusic("theme");
    sm.PlayMusic("theme");
    // The second request names music that is already remembered, so it adds no call.
    EXPECT_EQ(plays().size(), 1u);
    sm.StopMusic();
    sm.PlayMusic("theme");
    EXPECT_EQ(plays().size(), 2u);
}

TEST_F(SoundManagerTest, FirstEntryOfANameWins) {
    int found = 0;
    const Sound* first = nullptr;
    sm.ClipForName("coin", [&](Sound& s) {
        ++found;
        first = &s;
    });
    EXPECT_EQ(found, 1);
    // The position is part of the check, so reordering the manager's list breaks this line even if
    // the lookup still works.
    EXPECT_EQ(first, &sm.sounds[7]);
    sm.ClipForName("missing", [&](Sound&) { ++found; });
    EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace lp
