// Gestures over the wheel, as a player makes them: what gets picked, the events, the buttons'
// looks, the selection line and the notes.
#include <cmath>

#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "progress/game_settings.h"
#include "wheel_rig.h"

namespace lp {
namespace {

using testing::ExpectNear;
using testing::WheelRig;
using Strings = std::vector<std::string>;

Vec3 onPlane(Vec3 p) {
    return {p.x, p.y, 90.0f};
}

TEST(WheelSelection, DragBackTracksAndTheLineFollows) {
    // An odd window size too: the live end must sit under the finger whatever the letterbox.
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{700, 1500}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        HeadlessOptions options;
        options.screenWidth = w;
        options.screenHeight = h;
        WheelRig rig({"ABCD"}, options);
        const Color color = rig.button("A").CircleColor();
        EXPECT_EQ(color, rig.theme().style.wheelLetter);

        rig.down("A");
        rig.over("B");
        rig.over("C");
        EXPECT_EQ(rig.word, "ABC");
        auto segs = rig.segments();
        ASSERT_EQ(segs.size(), 3u);
        const std::vector<std::pair<std::string, std::string>> joins{
            {"A", "B"}, {"B", "C"}, {"C", "C"}};
        for (std::size_t i = 0; i < 3; ++i) {
            ASSERT_EQ(segs[i]->positionCount(), 2u);
            ExpectNear(segs[i]->position(0), onPlane(rig.world(joins[i].first)));
            ExpectNear(segs[i]->position(1), onPlane(rig.world(joins[i].second)));
            ASSERT_EQ(segs[i]->colorGradient().colorKeys().size(), 1u);
            EXPECT_EQ(segs[i]->colorGradient().colorKeys()[0].color, color);
            EXPECT_EQ(segs[i]->colorGradient().colorKeys()[0].time, 1.0f);
            EXPECT_EQ(segs[i]->colorGradient().alphaKeys().size(), 1u);
            EXPECT_EQ(segs[i]->colorGradient().evaluate(0.5f).a, 1.0f);
        }

        // Back onto B takes C off; the segment from B then follows the finger.
        rig.over("B");
        const Vec2 finger = rig.finger + Vec2{30.0f, -25.0f};
        rig.glide(finger, 1);
        EXPECT_EQ(rig.log, (Strings{"+A", "+B", "+C", "-C"}));
        EXPECT_EQ(rig.word, "AB");
        EXPECT_TRUE(rig.button("A").active());
        EXPECT_TRUE(rig.button("B").active());
        EXPECT_FALSE(rig.button("C").active());
        segs = rig.segments();
        ASSERT_EQ(segs.size(), 2u);
        ExpectNear(segs[0]->position(1), onPlane(rig.world("B")));
        ExpectNear(segs[1]->position(0), onPlane(rig.world("B")));
        ExpectNear(segs[1]->position(1), canvasToWorld(finger));

        rig.up();
        EXPECT_EQ(rig.log.back(), "clear");
        EXPECT_EQ(rig.word, "");
        EXPECT_TRUE(rig.segments().empty());
        EXPECT_EQ(rig.toggles(), std::vector<bool>(4, false));
    }
}

TEST(WheelSelection, EnteringAnythingButThePreviousLetterChangesNothing) {
    WheelRig rig({"ABCD"});
    rig.down("A");
    rig.over("B");
    rig.over("C");
    rig.over("A");  // an earlier letter, not the previous one
    rig.over("C");  // the current last letter, entered again
    EXPECT_EQ(rig.log, (Strings{"+A", "+B", "+C"}));
    EXPECT_EQ(rig.segments().size(), 3u);
    rig.up();

    // A alone: leaving A and coming back keeps it, and the first letter cannot be dropped.
    rig.log.clear();
    rig.down("A");
    rig.glide(rig.at("A") + Vec2{0.0f, 150.0f});
    rig.over("A");
    EXPECT_EQ(rig.log, (Strings{"+A"}));
    EXPECT_EQ(rig.segments().size(), 1u);
    rig.up();
    EXPECT_EQ(rig.log, (Strings{"+A", "clear"}));
}

TEST(WheelSelection, TapPicksAndClears) {
    WheelRig rig({"ABCD"});
    int drags = 0;
    const Connection dragged = rig.button("B").DragEvent.subscribe([&](Vec3) { ++drags; });
    rig.game().tap(rig.button("B").view());
    EXPECT_EQ(rig.log, (Strings{"+B", "clear"}));
    EXPECT_EQ(drags, 0);
    EXPECT_FALSE(rig.button("B").active());
    EXPECT_TRUE(rig.segments().empty());

    // A release signal with nothing selected: no event.
    rig.button("B").SelectedLetterEvent.raise(nullptr);
    EXPECT_EQ(rig.log.size(), 2u);
}

TEST(WheelSelection, PressOnTheDiscPicksNothing) {
    WheelRig rig({"ABCD"});
    // The wheel's centre: on the disc, between the buttons.
    rig.finger = rig.game().canvasCenter(*rig.wheel.board);
    rig.game().press(rig.finger);
    for (const char* l : {"A", "B", "C", "D"}) rig.over(l);
    rig.up();
    EXPECT_TRUE(rig.log.empty());
    EXPECT_TRUE(rig.segments().empty());
    EXPECT_EQ(rig.toggles(), std::vector<bool>(4, false));
}

TEST(WheelSelection, ANeighbourEnteredBeforeTheDragBeganWaitsForReEntry) {
    WheelRig rig({"ABCD"});
    // A threshold wider than the way from A to B: the finger reaches B before the drag begins.
    const float gap = glm::length(rig.at("A") - rig.at("B"));
    rig.game().runtime().input().setDragThreshold(gap + 30.0f);
    rig.finger = rig.at("A");
    rig.game().press(rig.finger);
    rig.over("B");
    EXPECT_FALSE(LPLetterCircle::dragging());
    rig.glide(rig.at("B") + glm::normalize(rig.at("B") - rig.at("A")) * 50.0f, 2);
    EXPECT_TRUE(LPLetterCircle::dragging());  // still inside B
    EXPECT_EQ(rig.log, (Strings{"+A"}));
    // Out of B and in again: now it counts.
    rig.glide(rig.at("B") + Vec2{0.0f, 200.0f});
    rig.over("B");
    EXPECT_EQ(rig.log, (Strings{"+A", "+B"}));
    rig.up();
}

TEST(WheelSelection, OnlyTheFirstFingerDrivesTheWheel) {
    WheelRig rig({"ABCD"});
    auto& input = rig.game().runtime().input();
    auto screen = [&](Vec2 c) { return rig.game().runtime().camera().canvasToScreen(c); };
    rig.down("A");
    input.pointerDown(1, screen(rig.at("C")));
    rig.game().frame();
    input.pointerMove(1, screen(rig.at("D")));
    rig.game().frame();
    input.pointerUp(1, screen(rig.at("D")));
    rig.game().frame();
    EXPECT_EQ(rig.log, (Strings{"+A"}));
    EXPECT_TRUE(LPLetterCircle::down());
    rig.over("B");
    rig.up();
    EXPECT_EQ(rig.log, (Strings{"+A", "+B", "clear"}));
}

TEST(WheelSelection, NotesRiseWithTheWordAndFollowTheSoundSwitch) {
    WheelRig rig({"ABCD"});
    auto letterPitches = [&] {
        std::vector<float> out;
        for (const auto& p : rig.game().audio().plays()) {
            if (p.clip == "letter") out.push_back(p.params.pitch);
        }
        return out;
    };
    rig.down("A");
    rig.over("B");
    rig.over("C");
    rig.over("B");
    rig.up();
    const auto pitches = letterPitches();
    ASSERT_EQ(pitches.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(pitches[static_cast<std::size_t>(i)], LPSoundManager::PitchForIdx(i));
    }
    EXPECT_NE(pitches[0], pitches[1]);

    LPGameSettings::instance->setSound(false);
    const float before = rig.button("A").view().getComponent<AudioSource>()->pitch();
    rig.down("A");
    rig.over("D");
    rig.up();
    EXPECT_EQ(letterPitches().size(), 4u);
    EXPECT_EQ(rig.button("A").view().getComponent<AudioSource>()->pitch(), before);
}

TEST(WheelSelection, AButtonGoneMidGestureLeavesNoHeldPress) {
    WheelRig rig({"ABCD"});
    rig.down("A");
    ASSERT_TRUE(LPLetterCircle::down() && LPLetterCircle::dragging());
    // The scene goes away under the finger (a level finished, say): its release never comes.
    rig.wheel.root->destroy();
    rig.game().frame();
    rig.up();
    EXPECT_FALSE(LPLetterCircle::down());

    auto fresh = BuildLetterWheel(*rig.canvas, WheelRig::kPlace, 250.0f, 0.1f, rig.theme().style);
    fresh.fader->setInteractable(true);
    fresh.fader->setBlocksInput(true);
    fresh.letterBoard->LoadLevel(testing::WordsLevel({"WXYZ"}), rig.theme());
    int picked = 0;
    const Connection picking =
        fresh.letterBoard->EventAddLetter.subscribe([&](LPLetterCircle*) { ++picked; });
    rig.game().frame();
    // Hovering and a press on the disc pick nothing.
    rig.finger = rig.game().canvasCenter(*fresh.board);
    for (LPLetterCircle* l : fresh.letterBoard->letters()) {
        rig.glide(rig.game().canvasCenter(l->view()));
    }
    rig.finger = rig.game().canvasCenter(*fresh.board);
    rig.game().press(rig.finger);
    for (LPLetterCircle* l : fresh.letterBoard->letters()) {
        rig.glide(rig.game().canvasCenter(l->view()));
    }
    rig.up();
    EXPECT_EQ(picked, 0);
}

TEST(WheelSelection, SwitchedOffWheelTakesNoInput) {
    WheelRig rig({"ABCD"});
    rig.wheel.fader->setInteractable(false);
    rig.wheel.fader->setBlocksInput(false);
    rig.down("A");
    rig.over("B");
    rig.up();
    EXPECT_TRUE(rig.log.empty());
}

}  // namespace
}  // namespace lp
