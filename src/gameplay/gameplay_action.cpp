/*
 * Animates the gameplay screen in and out: Load and Completed run the same helpers with `appear`
 * true or false, which swaps the start and end values. A helper puts its views in the start state
 * at once and leaves the rest to tweens. Tiles and wheel are reached through the controller found
 * in awake; the callback runs on its own timer, whatever the tweens are doing.
 */
#include "gameplay/gameplay_action.h"

#include <utility>

#include "crossword/crossword.h"
#include "crossword/cube.h"
#include "gameplay/gameplay.h"
#include "platform/runtime.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_tweens.h"
#include "wheel/letter_board.h"

namespace lp {

namespace {

// The alpha of every image from `view` down, colours kept; labels are left alone.
void setImageAlpha(View& view, float alpha) {
    if (auto* image = view.getComponent<Image>()) image->setColor(image->color().withAlpha(alpha));
    for (const auto& child : view.children()) setImageAlpha(*child, alpha);
}

}  // namespace

void LPGamePlayAction::awake() {
    // Without a controller here the tiles and the wheel are skipped, while the backdrop and the
    // buttons still animate.
    _gamePlay = view().getComponent<LPGamePlay>();
}

void LPGamePlayAction::Load(const LPChapterTheme& chapterTheme, std::function<void()> callback) {
    // Stored before ButtonAction paints with it; Completed is given no theme and reuses this one.
    _buttonColor = chapterTheme.buttonColor;
    CrosswordAppear();
    LetterBoardAppear();
    ButtonAction(_buttons, 0.3f, true);
    // Bound to this screen: the call dies with the scene.
    if (callback) runtime().tweens().delayedCall(view(), kCallbackSeconds, std::move(callback));
}

void LPGamePlayAction::Completed(std::function<void()> callback) {
    CrosswordDisappear();
    LetterBoardDisappear();
    ButtonAction(_buttons, 0.3f, false);
    if (callback) runtime().tweens().delayedCall(view(), kCallbackSeconds, std::move(callback));
}

void LPGamePlayAction::CrosswordAppear() {
    // The tile at column 3, row 2 starts at 5 * 0.1 = 0.5 s and settles at 1.0 s, just as Load's
    // callback is due; tiles on later diagonals are still growing then.
    Crossword(_gamePlay ? _gamePlay->crossword : nullptr, 0.5f, 0.1f, true);
}

void LPGamePlayAction::CrosswordDisappear() {
    Crossword(_gamePlay ? _gamePlay->crossword : nullptr, 0.4f, 0.05f, false);
}

View* LPGamePlayAction::letterBoardView() const {
    return _gamePlay && _gamePlay->letterBoard ? &_gamePlay->letterBoard->view() : nullptr;
}

void LPGamePlayAction::LetterBoardAppear() {
    LetterBoardAction(letterBoardView(), 1.0f, true);
    LetterBoardAction(boardImage, 1.0f, true);
}

void LPGamePlayAction::LetterBoardDisappear() {
    LetterBoardAction(letterBoardView(), 1.0f, false);
    LetterBoardAction(boardImage, 1.0f, false);
}

void LPGamePlayAction::Crossword(LPCrossword* crossword, float duration, float delay, bool appear) {
    if (!crossword) return;
    crossword->EnumurateGrid([&](LPCell cell, bool&) {
        // The delay depends on the diagonal alone, so gaps in the grid keep the wave's shape.
        if (LPCube* cube = crossword->CubeForCell(cell))
            CubeAction(cube->view(), duration, appear, delay, cell.column + cell.row);
    });
}

void LPGamePlayAction::CubeAction(View& obj, float duration, bool appear, float delay, int idx) {
    const float from = appear ? 0.0f : 1.0f;
    const float to = appear ? 1.0f : 0.0f;
    // Set now because the tween waits out its delay: a far tile would otherwise stand at full size
    // until its turn.
    obj.setLocalScale(Vec3(from));
    Image* image = obj.getComponent<Image>();
    if (image) image->setColor(image->color().withAlpha(from));
    TweenManager& tweens = runtime().tweens();
    // Has to come before the new tweens, or it would cancel them too; what is left of an entrance
    // would otherwise pull against the exit.
    tweens.cancelAll(obj);
    const float start = static_cast<float>(idx) * delay;
    View* target = &obj;
    tweens
        .property(
            obj, [image] { return image ? image->color().a : 0.0f; },
            [target](float a) { setImageAlpha(*target, a); }, to, duration)
        .setDelay(start)
        .setEase(appear ? Ease::easeOutSine : Ease::easeInSine);
    // The back eases overshoot, so a tile swells a little above 1 on its way; the fade's sine
    // eases stay between 0 and 1.
    tweens.scale(obj, Vec3(to), duration)
        .setDelay(start)
        .setEase(appear ? Ease::easeOutBack : Ease::easeInBack);
}

void LPGamePlayAction::LetterBoardAction(View* obj, float duration, bool appear) {
    if (!obj) return;
    const float from = appear ? 0.0f : 1.0f;
    const float to = appear ? 1.0f : 0.0f;
    TweenManager& tweens = runtime().tweens();
    tweens.cancelAll(*obj);
    GroupFader* fader = obj->getComponent<GroupFader>();
    if (fader) fader->setAlpha(from);
    obj->setLocalScale(Vec3(from));
    tweens.scale(*obj, Vec3(to), duration).setEase(Ease::easeInOutBack);
    if (fader) fadeGroup(*fader, to, duration).setEase(Ease::easeInOutBack);
    // A whole turn, so the entrance ends upright; the exit runs it backwards, from 0 to -360.
    tweens
        .value(*obj, appear ? -360.0f : 0.0f, appear ? 0.0f : -360.0f, duration,
               [obj](float z) {
                   obj->setLocalEulerAngles({0.0f, 0.0f, z});
               })
        .setEase(Ease::easeInOutCubic);
}

void LPGamePlayAction::ButtonAction(const std::vector<View*>& buttons, float duration,
                                    bool appear) {
    const float from = appear ? 0.0f : 1.0f;
    const float to = appear ? 1.0f : 0.0f;
    for (View* button : buttons) {
        if (!button) continue;
        // The entrance starts from 0; the exit multiplies by 1, so a button caught at 0.6 shrinks
        // from there instead of jumping to full size.
        button->setLocalScale(button->localScale() * from);
        if (auto* image = button->getComponent<Image>()) image->setColor(_buttonColor);
        // Earlier tweens on a button are left running.
        runtime().tweens().scale(*button, Vec3(to), duration);
    }
}

}  // namespace lp
