#include "gameplay/tutorial_hand.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "crossword/crossword.h"
#include "gameplay/gameplay.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "wheel/letter_board.h"
#include "wheel/letter_circle.h"

namespace lp {

namespace {

float smooth(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

}  // namespace

void LPTutorialHand::awake() {
    _image = view().getComponent<Image>();
    Hide();
}

void LPTutorialHand::start() {
    LPGameManager* manager = LPGameManager::instance;
    const bool first = manager && !manager->dailyDay && manager->selectedLevel == level;
    // Replaying the first level from the level select needs no lesson.
    const bool done = LPGameSettings::instance && LPGameSettings::instance->IsLevelCompleted(level);
    if (!first || done || !gamePlay) {
        Leave();
        return;
    }
    Tick();
}

bool LPTutorialHand::showing() const {
    return _image && view().activeInHierarchy() && !view().destroyPending() &&
           _image->color().a > 0.0f;
}

std::vector<LPLetterCircle*> LPTutorialHand::path() const {
    std::vector<LPLetterCircle*> out;
    for (ViewHandle h : _path) {
        View* v = runtime().resolve(h);
        auto* letter = v && !v->destroyPending() ? v->getComponent<LPLetterCircle>() : nullptr;
        if (!letter) return {};
        out.push_back(letter);
    }
    return out;
}

float LPTutorialHand::period() const {
    const float legs = _path.size() > 1 ? static_cast<float>(_path.size() - 1) : 0.0f;
    return appearSeconds + pressSeconds + legs * legSeconds + liftSeconds + restSeconds;
}

void LPTutorialHand::Hide() {
    if (_image && _image->color().a != 0.0f) _image->setColor(_image->color().withAlpha(0.0f));
}

void LPTutorialHand::Leave() {
    Hide();
    view().destroy();
}

bool LPTutorialHand::BuildPath() {
    LPLetterBoard* board = gamePlay->letterBoard;
    const std::vector<LPWordData>& words = gamePlay->level().words;
    if (!board || words.empty()) return false;
    // The shortest word is the quickest to copy.
    const LPWordData* word = &words.front();
    for (const LPWordData& w : words)
        if (w.word.size() < word->word.size()) word = &w;
    std::vector<LPLetterCircle*> path;
    for (char16_t c : word->word) {
        const std::string letter = Utf8(std::u16string(1, c));
        LPLetterCircle* pick = nullptr;
        for (LPLetterCircle* l : board->letters()) {
            if (l->letter() == letter && std::find(path.begin(), path.end(), l) == path.end()) {
                pick = l;
                break;
            }
        }
        if (!pick) return false;
        path.push_back(pick);
    }
    _path.clear();
    for (const LPLetterCircle* l : path) _path.push_back(l->view().handle());
    return true;
}

Vec3 LPTutorialHand::PlaceOf(const LPLetterCircle& letter) const {
    // Read every frame: a shuffle moves the letters under the hand.
    const Vec3 world = letter.view().worldPosition();
    const View* parent = view().parent();
    if (!parent) return world;
    const glm::vec4 local = glm::inverse(parent->worldMatrix()) * glm::vec4(world, 1.0f);
    return {local.x, local.y, 0.0f};
}

bool LPTutorialHand::Covered() const {
    // The keys go to the top-most screen or popup: when that is not ours, something is over us.
    const KeyScope* top = runtime().input().keyboard().topScope();
    if (!top) return false;
    for (const View* v = &view(); v; v = v->parent())
        if (v == &top->view()) return false;
    return true;
}

void LPTutorialHand::Tick() {
    if (!gamePlay || view().destroyPending()) return;
    // The clock of the timed calls: inside a step it is the moment this call was due.
    const double now = runtime().tweens().time();
    const auto seconds = static_cast<float>(_lastTick < 0.0 ? 0.0 : now - _lastTick);
    _lastTick = now;
    auto again = [this](float after) {
        runtime().tweens().delayedCall(view(), std::max(after, 1e-3f), [this] { Tick(); });
    };
    if (gamePlay->crossword && gamePlay->crossword->foundCount() > 0) {
        Leave();
        return;
    }
    LPLetterBoard* board = gamePlay->letterBoard;
    // Waits for the entrance, and hides while the player is trying (a word begun, or a
    // finger held anywhere, a swipe between the letters too) or a popup is over the screen;
    // the lesson then begins again.
    if (!gamePlay->enable() || !board || !board->selectedLetters().empty() ||
        runtime().input().pointerHeld() || Covered()) {
        if (_image && _image->color().a != 0.0f) runtime().requestRedraw();
        Hide();
        _time = 0.0f;
        again(busyCheckSeconds);
        return;
    }
    std::vector<LPLetterCircle*> letters = path();
    if (letters.empty()) {
        if (!BuildPath()) {
            Leave();  // nothing on this wheel spells a word: no lesson to give
            return;
        }
        letters = path();
    }
    const float frame = 1.0f / std::max(framesPerSecond, 1.0f);
    _time = std::fmod(_time + seconds, period());
    if (period() - _time < 0.5f * frame) _time = 0.0f;  // the rest's end is the next round
    const bool wasShowing = showing();
    Pose(_time, letters);
    if (wasShowing || showing()) runtime().requestRedraw();
    // Through the rest nothing shows: a look now and then instead of a frame each tick.
    const float restFrom = period() - restSeconds;
    again(_time >= restFrom ? std::min(period() - _time, busyCheckSeconds) : frame);
}

void LPTutorialHand::Pose(float t, const std::vector<LPLetterCircle*>& path) {
    float alpha = 1.0f;
    float scale = pressedScale;
    std::size_t from = 0;
    float along = 0.0f;
    const std::size_t legs = path.size() - 1;
    if (t < appearSeconds) {
        const float u = smooth(t / appearSeconds);
        alpha = u;
        scale = 1.15f - 0.15f * u;
    } else if ((t -= appearSeconds) < pressSeconds) {
        scale = 1.0f - (1.0f - pressedScale) * smooth(t / pressSeconds);
    } else if ((t -= pressSeconds) < static_cast<float>(legs) * legSeconds) {
        from = static_cast<std::size_t>(t / legSeconds);
        along = smooth((t - static_cast<float>(from) * legSeconds) / legSeconds);
    } else if ((t -= static_cast<float>(legs) * legSeconds) < liftSeconds) {
        from = legs;
        const float u = smooth(t / liftSeconds);
        scale = pressedScale + (1.0f - pressedScale) * u;
        alpha = 1.0f - u;
    } else {
        from = legs;
        alpha = 0.0f;
    }
    const Vec3 a = PlaceOf(*path[from]);
    const Vec3 b = from < legs ? PlaceOf(*path[from + 1]) : a;
    view().setLocalPosition(a + (b - a) * along);
    view().setLocalScale(Vec3(scale));
    if (_image) _image->setColor(_image->color().withAlpha(alpha));
}

}  // namespace lp
