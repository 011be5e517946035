#pragma once
// A letter wheel on a headless gameplay canvas, with the real templates, the first scene's
// singletons and a log of what the board reports. Gestures are synthetic pointer input.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/text.h"
#include "platform/camera.h"
#include "platform/drawing.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "scenes/wheel_templates.h"
#include "support/game_fixture.h"
#include "wheel/letter_board.h"
#include "wheel/letter_circle.h"
#include "wheel/line_drawer.h"

namespace lp::testing {

// A level that only has words: enough for the wheel, which reads nothing else.
inline LPLevelData WordsLevel(const std::vector<std::string>& words) {
    LPLevelData level;
    for (const auto& w : words) {
        LPWordData word;
        word.word = Utf16(w);
        level.words.push_back(std::move(word));
    }
    return level;
}

class WheelRig {
  public:
    static constexpr Vec3 kPlace{0.0f, -500.0f, 0.0f};

    explicit WheelRig(const std::vector<std::string>& words, HeadlessOptions options = {})
        : fx(SampleContent(), options) {
        canvas = &fx.rt().createCanvas("Canvas");
        const LPChapterTheme& theme = this->theme();
        wheel = BuildLetterWheel(*canvas, kPlace, 250.0f, 0.1f, theme.style);
        wheel.fader->setInteractable(true);
        wheel.fader->setBlocksInput(true);
        connections.add(board().EventAddLetter.subscribe([this](LPLetterCircle* l) {
            log.push_back("+" + l->letter());
            // As the gameplay controller does: the note of the new letter's position.
            if (playNotes) l->PlayEffect(static_cast<int>(word.size()));
            word += l->letter();
        }));
        connections.add(board().EventRemoveLetter.subscribe([this](LPLetterCircle* l) {
            log.push_back("-" + l->letter());
            if (playNotes) l->PlayEffect(static_cast<int>(word.size()));
            word.resize(word.size() - l->letter().size());
        }));
        connections.add(board().EventClearLetter.subscribe([this](LPLetterCircle*) {
            log.push_back("clear");
            word.clear();
        }));
        if (!words.empty()) {
            board().LoadLevel(WordsLevel(words), theme);
            fx.game().frame();
        }
    }

    const LPChapterTheme& theme() { return fx.content().chapters[0].chapterTheme; }
    LPLetterBoard& board() { return *wheel.letterBoard; }
    HeadlessRuntime& game() { return fx.game(); }

    LPLetterCircle& button(std::string_view letter) {
        for (LPLetterCircle* l : board().letters()) {
            if (l->letter() == letter) return *l;
        }
        ADD_FAILURE() << "no button " << letter;
        return *board().letters().front();
    }
    Vec2 at(std::string_view letter) { return game().canvasCenter(button(letter).view()); }
    Vec3 world(std::string_view letter) { return button(letter).view().worldPosition(); }

    // Press on a letter and move a little inside it, so that the drag has begun.
    void down(std::string_view letter) {
        finger = at(letter);
        game().press(finger);
        glide(finger + Vec2{20.0f, 0.0f}, 1);
    }
    // Move to a point in a few steps, one frame each.
    void glide(Vec2 to, int steps = 4) {
        const Vec2 from = finger;
        for (int s = 1; s <= steps; ++s) {
            finger = from + (to - from) * (static_cast<float>(s) / static_cast<float>(steps));
            game().move(finger);
        }
    }
    void over(std::string_view letter) { glide(at(letter)); }
    void up() { game().release(finger); }

    // The segments on screen, in drawing order.
    std::vector<PolylineRenderer*> segments() {
        return wheel.lines->getComponentsInChildren<PolylineRenderer>();
    }
    std::vector<bool> toggles() {
        std::vector<bool> out;
        for (LPLetterCircle* l : board().letters()) out.push_back(l->active());
        return out;
    }

    GameFixture fx;
    View* canvas = nullptr;
    LetterWheel wheel;
    std::vector<std::string> log;
    Connections connections;  // the rig's own handlers on the board
    std::string word;
    bool playNotes = true;
    Vec2 finger{0.0f};
};

inline void ExpectNear(Vec3 got, Vec3 want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

}  // namespace lp::testing
