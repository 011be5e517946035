#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "audio/sound_manager.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "scenes/game_content.h"
#include "screens/meaning_card.h"
#include "support/game_fixture.h"

namespace lp {
namespace {

TEST(Managers, SingletonsSurviveASceneReloadAndDuplicatesGo) {
    testing::GameFixture f;
    auto* settings = LPGameSettings::instance;
    auto* manager = LPGameManager::instance;
    auto* sounds = LPSoundManager::instance;
    auto* ads = LPAdMobManager::instance;
    auto* meanings = LPWordMeanings::instance;
    ASSERT_TRUE(settings && manager && sounds && ads && meanings);
    EXPECT_EQ(settings->coins(), f.content().config.startCoins);
    EXPECT_EQ(manager->levelCount, 4);
    // The level sequence reads the content's own chapters: the level data is held once.
    EXPECT_TRUE(manager->chapters.sharesWith(f.content().chapters));
    // Every sound but the wheel letters' own, in load order.
    std::vector<std::string> names;
    for (const Sound& s : sounds->sounds) names.push_back(s.name());
    std::vector<std::string> expected = SoundNames();
    std::erase(expected, kWheelLetterSound);
    EXPECT_EQ(names, expected);

    f.rt().registerScene("Again", [&](Runtime& rt) { BuildManagers(rt, f.content()); });
    f.rt().loadScene("Again");
    f.game().run(0.1);
    EXPECT_EQ(LPGameSettings::instance, settings);
    EXPECT_EQ(LPGameManager::instance, manager);
    EXPECT_EQ(LPSoundManager::instance, sounds);
    EXPECT_EQ(LPAdMobManager::instance, ads);
    EXPECT_EQ(LPWordMeanings::instance, meanings);
    EXPECT_EQ(f.rt().roots().size(), 5u);
    // The SDK was started once, by the first ad manager only.
    int inits = 0;
    for (const auto& call : f.game().ads().calls()) inits += call.rfind("initialize", 0) == 0;
    EXPECT_EQ(inits, 1);
}

Sound* entryNamed(const std::string& name) {
    Sound* found = nullptr;
    LPSoundManager::instance->ClipForName(name, [&](Sound& s) { found = &s; });
    return found;
}

int startsOf(testing::GameFixture& f, const std::string& name) {
    int n = 0;
    for (const auto& p : f.game().audio().plays()) n += p.clip == name;
    return n;
}

TEST(Managers, MusicLoopsWhileMusicAndSoundAreOnAndStopsOtherwise) {
    testing::GameFixture f;
    LPGameSettings& settings = *LPGameSettings::instance;
    Sound* music = entryNamed(MusicNames().front());
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->isPlaying()) << "a fresh game starts with its music";
    auto starts = [&] { return startsOf(f, music->name()); };
    EXPECT_EQ(starts(), 1);

    struct Case {
        bool music, sound, playing;
        int starts;  // since the game began
    };
    const Case cases[] = {{false, true, false, 1},  {true, true, true, 2},
                          {true, false, false, 2},  {true, true, true, 3},
                          {false, false, false, 3}, {true, false, false, 3},
                          {true, true, true, 4}};
    for (const Case& c : cases) {
        settings.setMusic(c.music);
        settings.setSound(c.sound);
        f.game().run(1.2);  // past the fade
        EXPECT_EQ(music->isPlaying(), c.playing) << c.music << c.sound;
        EXPECT_EQ(starts(), c.starts) << c.music << c.sound;
    }
    // Other switches and a new scene of the same chapter leave the playing loop alone.
    settings.setAds(!settings.ads());
    f.rt().registerScene("Again", [&](Runtime& rt) { BuildManagers(rt, f.content()); });
    f.rt().loadScene("Again");
    f.game().run(0.5);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(starts(), 4);
}

TEST(Managers, MusicFadesInAndOutAndTurnsRoundWithoutRestarting) {
    testing::GameFixture f;
    Sound* music = entryNamed(MusicNames().front());
    ASSERT_TRUE(music && music->source);
    auto volume = [&] { return music->source->volume(); };
    // The game began a frame ago: the loop started silent and is rising.
    EXPECT_LT(volume(), 0.05f * music->volume);
    f.game().run(0.75);
    EXPECT_GT(volume(), 0.2f * music->volume);
    EXPECT_LT(volume(), 0.8f * music->volume);
    f.game().run(1.0);
    EXPECT_FLOAT_EQ(volume(), music->volume);

    // Off: it fades, and is stopped only once silent.
    LPGameSettings::instance->setMusic(false);
    f.game().run(0.5);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_LT(volume(), music->volume);
    const float halfway = volume();
    // On again before the end: it rises from where it was, without a restart.
    LPGameSettings::instance->setMusic(true);
    f.game().frame();
    f.game().run(0.1);
    EXPECT_GT(volume(), halfway);
    f.game().run(2.0);
    EXPECT_FLOAT_EQ(volume(), music->volume);
    EXPECT_EQ(startsOf(f, music->name()), 1);
    // Every volume the source was given on the way is a small step: no jump to be heard.
    float last = 0.0f, biggest = 0.0f;
    for (const auto& c : f.game().audio().calls()) {
        if (c.op != RecordingAudioDevice::Op::SetVolume || c.voice != music->source->voice())
            continue;
        biggest = std::max(biggest, std::abs(c.params.volume - last));
        last = c.params.volume;
    }
    EXPECT_LT(biggest, 0.05f * music->volume);
}

TEST(Managers, ChaptersTakeTheLoopsInTurnAndCrossFade) {
    testing::GameFixture f;
    auto* sw = LPSoundManager::instance->view().getComponent<LPMusicSwitch>();
    ASSERT_NE(sw, nullptr);
    ASSERT_GE(MusicNames().size(), 3u);
    struct Case {
        int chapter;
        std::string loop;
    };
    const std::vector<Case> cases = {{0, MusicNames()[0]},  {1, MusicNames()[1]},
                                     {2, MusicNames()[2]},  {3, MusicNames()[0]},
                                     {39, MusicNames()[0]}, {40, MusicNames()[1]}};
    for (const Case& c : cases) EXPECT_EQ(sw->MusicForChapter(c.chapter), c.loop) << c.chapter;

    f.game().run(2.0);
    Sound* first = entryNamed(MusicNames()[0]);
    Sound* second = entryNamed(MusicNames()[1]);
    ASSERT_TRUE(first && second);
    // The next level is in the second chapter: its scene brings the second loop.
    LPGameManager::instance->selectedLevel = {1, 0};
    f.rt().registerScene("Next", [&](Runtime& rt) { BuildManagers(rt, f.content()); });
    f.rt().loadScene("Next");
    f.game().run(0.5);
    EXPECT_TRUE(first->isPlaying()) << "fading out under the new one";
    EXPECT_TRUE(second->isPlaying());
    EXPECT_LT(first->source->volume(), first->volume);
    EXPECT_LT(second->source->volume(), second->volume);
    f.game().run(1.5);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FLOAT_EQ(first->source->volume(), first->volume) << "ready for its next start";
    EXPECT_TRUE(second->isPlaying());
    EXPECT_FLOAT_EQ(second->source->volume(), second->volume);
    EXPECT_EQ(LPSoundManager::instance->playingMusic(), second->name());
}

TEST(Managers, ClearedWhenTheRuntimeGoes) {
    { testing::GameFixture f; }
    EXPECT_EQ(LPGameSettings::instance, nullptr);
    EXPECT_EQ(LPSoundManager::instance, nullptr);
    EXPECT_EQ(LPAdMobManager::instance, nullptr);
    EXPECT_EQ(LPGameManager::instance, nullptr);
}

}  // namespace
}  // namespace lp
