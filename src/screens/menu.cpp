/*
 * Moves the menu's title, buttons and wave between their resting places and the places they take
 * for the level list, and passes button presses on. The scene's layout is recorded at start, and
 * later moves are built from those recorded points. LevelSelect and OnBackToMenu undo each other,
 * while Disappear ends the menu for good. Tweens on one view can overlap, so a new move of the
 * title first cancels the one held in _titleMove, and the buttons drop all of theirs.
 */
#include "screens/menu.h"

#include <string>

#include "ads/ad_manager.h"
#include "platform/camera.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "progress/game_settings.h"
#include "screens/level_select.h"
#include "screens/popups.h"

namespace lp {

// ---- LPMenuAction

void LPMenuAction::awake() {
    _play = view().findChild("Play");
    _leaderboad = view().findChild("FreeCoins");
    _title = view().findChild("Title");
    _daily = view().findChild("Daily");  // optional: moves with the two buttons
}

// The scene must lay the menu out as it looks at rest: these positions are read as the resting
// places, and have to be read before Loaded moves the views away. A missing child keeps zero
// vectors, which no one uses, since each move tests its view first.
void LPMenuAction::start() {
    if (_play) _startPlay = _play->localPosition();
    if (_leaderboad) _startLeaderboard = _leaderboad->localPosition();
    if (_title) {
        _startTitle = _title->localPosition();
        _startWorldTitle = _title->worldPosition();
    }
    // Half a screen below their places. The canvas height stands for the screen height, so
    // the buttons hide the same way whatever the window's size.
    const float h = kCanvasHeight;
    _endPlay = {_startPlay.x, _startPlay.y - 0.5f * h, 0.0f};
    _endLeaderboard = {_startLeaderboard.x, _startLeaderboard.y - 0.5f * h, 0.0f};
    if (_daily) _startDaily = _daily->localPosition();
    _endDaily = {_startDaily.x, _startDaily.y - 0.5f * h, 0.0f};
    _endTitle = Vec3(0.0f);
    // The wave is a root view, so a world position can be set as its local one.
    if (wave) wave->setLocalPosition(GetWorldPositionOnPlane(_startWorldTitle, kCanvasPlaneZ));
    Loaded();
}

// Projects the point to its screen pixel, sends a ray back through that pixel and takes the spot
// where the ray meets the plane. A view put there covers the same place on screen although its
// depth differs.
Vec3 LPMenuAction::GetWorldPositionOnPlane(Vec3 position, float z) const {
    const Camera& camera = runtime().camera();
    const Ray ray = camera.screenPointToRay(camera.worldToScreen(position));
    return ray.point(rayPlaneDistance(ray, z));
}

// Puts the views at their hidden ends before the intro starts, so that they are not seen at rest
// first.
void LPMenuAction::Loaded() {
    if (_play) _play->setLocalPosition(_endPlay);
    if (_leaderboad) _leaderboad->setLocalPosition(_endLeaderboard);
    if (_daily) _daily->setLocalPosition(_endDaily);
    if (_title) {
        _title->setLocalPosition(_endTitle);
        _title->setLocalScale(Vec3(0.5f));
    }
    Appear();
}

void LPMenuAction::Appear() {
    setShowButtons(true);
    if (_title) {
        TitleAction(*_title, {_startTitle.x, 1.5f * _startTitle.y, 0.0f}, _startTitle, 0.0f, 1.0f);
    }
}

// Does nothing when the value is unchanged, so a repeated call does not restart the animation. The
// flag starts false, which is why the intro's call with true does run.
void LPMenuAction::setShowButtons(bool value) {
    if (value == _showButtons) return;
    _showButtons = value;
    if (value) {
        if (_play) ButtonAction(*_play, _endPlay, _startPlay, 0.0f, 1.0f);
        if (_leaderboad) ButtonAction(*_leaderboad, _endLeaderboard, _startLeaderboard, 0.0f, 1.0f);
        if (_daily) ButtonAction(*_daily, _endDaily, _startDaily, 0.0f, 1.0f);
    } else {
        if (_play) ButtonAction(*_play, _startPlay, _endPlay, 1.0f, 0.0f);
        if (_leaderboad) ButtonAction(*_leaderboad, _startLeaderboard, _endLeaderboard, 1.0f, 0.0f);
        if (_daily) ButtonAction(*_daily, _startDaily, _endDaily, 1.0f, 0.0f);
    }
}

Tween LPMenuAction::Move(View& obj, Vec3 f, Vec3 t, float d) {
    obj.setLocalPosition(f);
    return runtime().tweens().moveLocal(obj, t, d).setEase(Ease::easeInOutBack);
}

Tween LPMenuAction::Scale(View& obj, float f, float t, float d) {
    obj.setLocalScale(Vec3(f));
    return runtime().tweens().scale(obj, Vec3(t), d).setEase(Ease::easeInOutSine);
}

// Each run starts from the given values, not from where the view happens to be. The old tweens are
// cancelled first; done later, the call would also cancel the two started here.
void LPMenuAction::ButtonAction(View& obj, Vec3 moveFrom, Vec3 moveTo, float scaleFrom,
                                float scaleTo) {
    runtime().tweens().cancelAll(obj);
    Move(obj, moveFrom, moveTo, 1.2f);
    Scale(obj, scaleFrom, scaleTo, 1.2f);
}

// Unlike in ButtonAction, `moveFrom` is not where the move starts: the title leaves from its
// current position, passes through `moveFrom` and settles on `moveTo`. With a resting y of 400,
// Appear sends it to 600 in 1.2 s and back to 400 in 0.5 s.
void LPMenuAction::TitleAction(View& obj, Vec3 moveFrom, Vec3 moveTo, float scaleFrom,
                               float scaleTo) {
    TweenManager& tweens = runtime().tweens();
    tweens.cancelAll(obj);
    // Past its place, then back onto it with a bounce, with no gap between the two.
    Sequence rise = tweens.sequence(obj);
    rise.append(
        tweens.moveLocal(obj, moveFrom, 1.2f).setEase(Ease::easeInOutBack).setOvershoot(1.0f));
    rise.append(tweens.moveLocal(obj, moveTo, 0.5f).setEase(Ease::easeOutBounce));
    // Kept apart from the scale, so that LevelSelect can stop the rise alone while the title goes
    // on growing and turning.
    _titleMove = rise;
    _titleScale = Scale(obj, scaleFrom, scaleTo, 1.2f).setEase(Ease::easeOutSine);
    // One full turn about the title's own x axis.
    View* title = &obj;
    tweens
        .value(obj, 0.0f, 360.0f, 1.0f,
               [title](float v) {
                   title->setLocalEulerAngles({v, 0.0f, 0.0f});
               })
        .setEase(Ease::easeInOutSine);
}

void LPMenuAction::LevelSelect() {
    setShowButtons(false);
    TweenManager& tweens = runtime().tweens();
    if (_title && TitlePosition) {
        // Pressing Play during the intro would otherwise leave two moves writing the title's
        // position. The new one starts from wherever the title has got to.
        _titleMove.cancel();
        _titleMove = tweens.moveLocal(*_title, TitlePosition->localPosition(), 0.5f)
                         .setEase(Ease::easeInOutSine);
    }
    if (wave && TitlePosition) {
        Vec3 to = GetWorldPositionOnPlane(TitlePosition->worldPosition(), kCanvasPlaneZ);
        // A window taller than the canvas shows a band above it: the wave goes past that too,
        // or its lower edge would stay in sight above the level list.
        const Camera& camera = runtime().camera();
        const Rect canvas = camera.canvasViewport();
        // Turns the band from pixels into canvas units and then into world units. A band of 100
        // pixels over a canvas 1000 pixels high is a tenth of kCanvasHeight, which is then divided
        // by the canvas units in one world unit. The height test also keeps the division from
        // meeting zero.
        if (canvas.height > 0.0f && canvas.y > 0.0f)
            to.y += canvas.y * (kCanvasHeight / canvas.height) / kCanvasUnitsPerWorldUnit;
        tweens.moveLocal(*wave, to, 0.5f).setEase(Ease::easeInOutSine);
    }
    if (levelSelect) levelSelect->Appear();
}

void LPMenuAction::OnBackToMenu() {
    setShowButtons(true);
    TweenManager& tweens = runtime().tweens();
    if (_title) {
        _titleMove.cancel();
        _titleMove = tweens.moveLocal(*_title, _startTitle, 0.5f).setEase(Ease::easeInOutSine);
    }
    if (wave) {
        // Computed anew rather than remembered from start, so the camera as it is now decides the
        // spot.
        const Vec3 to = GetWorldPositionOnPlane(_startWorldTitle, kCanvasPlaneZ);
        tweens.moveLocal(*wave, to, 0.5f).setEase(Ease::easeInOutSine);
    }
    if (levelSelect) levelSelect->Disappear(0.8f);
}

// The flag is never reset, so a second call returns early and its callback is dropped. When the
// level list is open the buttons are already hidden, and setShowButtons changes nothing.
void LPMenuAction::Disappear(Callback callback) {
    if (_leaving) return;
    _leaving = true;
    setShowButtons(false);
    if (_title) {
        // The intro may still be growing the title; both scales would write to it at once.
        _titleScale.cancel();
        _titleScale = Scale(*_title, 1.0f, 0.0f, 0.8f);
    }
    if (wave) {
        Scale(*wave, 1.0f, 0.0f, 0.8f);
        if (wave->childCount() > 0) Scale(*wave->child(0), 1.0f, 0.0f, 0.8f);
    }
    if (levelSelect) levelSelect->Disappear(0.8f);
    // The delay equals the 0.8 s in which the title and the wave shrink, so the callback comes as
    // they are gone.
    if (callback) runtime().tweens().delayedCall(view(), 0.8f, std::move(callback));
}

// ---- LPGameMenu

void LPGameMenu::awake() {
    _menuAction = view().getComponent<LPMenuAction>();
}

void LPGameMenu::start() {
    // The level the list opens at, named as the level-complete screen names levels.
    if (playLevel) {
        // Both indices count from zero: chapter 0, level 4 reads "Level 1-5". Without a current
        // level the label is emptied.
        const auto current = LPLevelSelect::CurrentLevel();
        playLevel->setText(current ? "Level " + std::to_string(current->chapter + 1) + "-" +
                                         std::to_string(current->level + 1)
                                   : std::string());
    }
    if (LPGameSettings::instance && LPGameSettings::instance->ads() && LPAdMobManager::instance) {
        LPAdMobManager::instance->ShowBanner();
    }
}

void LPGameMenu::OnPlay() {
    if (_menuAction) _menuAction->LevelSelect();
}

void LPGameMenu::OnStore() {
    if (store) store->Appear();
}

}  // namespace lp
