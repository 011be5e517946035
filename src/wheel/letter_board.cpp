/*
 * Builds one button per letter and turns their signals into an ordered selection. LoadLevel clones
 * the chapter's template for each letter and subscribes to the clone. From then on a press, a
 * hover during a drag and a typed character all go through SelectedLetter, where null stands for
 * the release. Each change updates the selection, the letters' lit state and the line drawer
 * together, to keep one segment per selected letter.
 */
#include "wheel/letter_board.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "core/text.h"
#include "core/utilities.h"
#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "wheel/letter_circle.h"
#include "wheel/line_drawer.h"

namespace lp {

void LPLetterBoard::awake() {
    Prepare();
}

LPLineDrawer* LPLetterBoard::drawer() {
    // Also found late: a builder may add the drawer after the board and load at once.
    if (!_drawer) _drawer = view().getComponent<LPLineDrawer>();
    return _drawer;
}

// Runs from awake or from LoadLevel, whichever comes first. The flag makes the later call do
// nothing; otherwise an awake after LoadLevel would empty the list of buttons just built.
void LPLetterBoard::Prepare() {
    if (_prepared) return;
    _prepared = true;
    _drawer = view().getComponent<LPLineDrawer>();
    _letters.clear();
    _selectedLetters.clear();
}

void LPLetterBoard::onDestroy() {
    Unwire();
}

void LPLetterBoard::Unwire() {
    _wiring.clear();  // each connection ends itself
}

void LPLetterBoard::LoadLevel(const LPLevelData& levelData, const LPChapterTheme& chapterTheme) {
    Prepare();
    if (!_letters.empty()) {
        // A second level on the same board replaces the first one's buttons instead of
        // piling new ones on top of them.
        for (LPLetterCircle* l : _selectedLetters) l->setActive(false);
        _selectedLetters.clear();
        if (LPLineDrawer* d = drawer()) d->ResetLines();
        Unwire();
        for (LPLetterCircle* letter : _letters) letter->view().destroy();
        _letters.clear();
        // Shuffle refuses to start while this is set, so the new buttons must not inherit it from
        // the old ones.
        _shuffle = false;
    }
    _letterTemplate = chapterTheme.letterBoardLetter;
    Random* random = runtime().services().random;
    SeededRandom fallback;
    _levelLetters = levelData.Letters(random ? *random : fallback);
    _scale = ScaleForLetters(static_cast<int>(_levelLetters.size()));
    if (boardImage) boardImage->setColor(chapterTheme.letterBoardColor);
    CreateLetters();
}

void LPLetterBoard::CreateLetters() {
    if (!_letterTemplate) {
        debugLog().warn("letter board: the chapter has no letter template; the wheel stays empty");
        return;
    }
    for (std::size_t idx = 0; idx < _levelLetters.size(); ++idx) {
        _letters.push_back(CreateLetter(_levelLetters[idx], static_cast<int>(idx)));
    }
}

LPLetterCircle* LPLetterBoard::CreateLetter(char16_t c, int idx) {
    View& clone = runtime().instantiate(*_letterTemplate, &view());
    clone.setLocalPosition(PositonForIdx(static_cast<float>(idx)));
    clone.setSize(clone.size() * _scale);
    auto* letter = clone.getComponent<LPLetterCircle>();
    if (!letter) letter = &clone.addComponent<LPLetterCircle>();
    letter->LoadWithChar(c);
    _wiring.add(
        letter->SelectedLetterEvent.subscribe([this](LPLetterCircle* l) { SelectedLetter(l); }));
    _wiring.add(letter->DragEvent.subscribe([this](Vec3 v) { Draging(v); }));
    return letter;
}

// Up to five letters keep full size. With scaleDelta 0.1, seven letters give 1 - 0.1 * 2 = 0.8,
// and from twelve on the floor of 0.3 holds.
float LPLetterBoard::ScaleForLetters(int count) const {
    if (count < 6) return 1.0f;
    return std::max(0.3f, 1.0f - scaleDelta * static_cast<float>(count - 5));
}

// Index 0 sits at the top and later ones follow towards positive x. With four letters and radius
// 250, index 1 gives 90 degrees, so about (250, 0). The zero check avoids dividing by an empty
// level's count.
Vec3 LPLetterBoard::PositonForIdx(float idx) const {
    const auto n = static_cast<float>(_levelLetters.size());
    if (n == 0) return Vec3{0.0f, radius, 0.0f};
    const float theta = idx * 360.0f / n * 0.017453292f;
    return {radius * std::sin(theta), radius * std::cos(theta), 0.0f};
}

// ---- selection

void LPLetterBoard::SelectedLetter(LPLetterCircle* letter) {
    if (!letter) {
        Deactivate(nullptr);
        return;
    }
    if (IsLetterContain(letter)) {
        RemoveLast(letter);
        return;
    }
    const Vec3 p = letter->view().worldPosition();
    const Color color = letter->CircleColor();
    if (LPLineDrawer* d = drawer()) {
        if (_selectedLetters.empty()) {
            d->LineDrawStarted(p, color);
        } else {
            d->LineDrawClipped(p, color);
        }
    }
    AddLetter(letter);
}

void LPLetterBoard::Draging(Vec3 v) {
    if (LPLineDrawer* d = drawer()) d->LineDrawMoved(v);
}

bool LPLetterBoard::IsLetterContain(const LPLetterCircle* letter) const {
    return std::find(_selectedLetters.begin(), _selectedLetters.end(), letter) !=
           _selectedLetters.end();
}

// Backtracks one step, and only when the pointer returns to the letter before the last. With C, A,
// T selected, entering A drops T, while entering C or T changes nothing.
void LPLetterBoard::RemoveLast(LPLetterCircle* letter) {
    const std::size_t n = _selectedLetters.size();
    if (n < 2) return;
    if (_selectedLetters[n - 2] != letter) return;
    RemoveLetter(_selectedLetters[n - 1]);
    if (LPLineDrawer* d = drawer()) d->RemoveLast();
}

void LPLetterBoard::AddLetter(LPLetterCircle* letter) {
    _selectedLetters.push_back(letter);
    EventAddLetter.raise(letter);
    letter->setActive(true);
}

void LPLetterBoard::RemoveLetter(LPLetterCircle* letter) {
    std::erase(_selectedLetters, letter);
    EventRemoveLetter.raise(letter);
    letter->setActive(false);
}

// The selection is emptied before the event, so a subscriber cannot read the word from
// selectedLetters() and must have followed the add and remove events. An empty selection ends
// silently.
void LPLetterBoard::Deactivate(LPLetterCircle* letter) {
    if (_selectedLetters.empty()) return;
    for (LPLetterCircle* l : _selectedLetters) l->setActive(false);
    _selectedLetters.clear();
    if (LPLineDrawer* d = drawer()) d->LineDrawEnded(Vec3{0.0f});
    EventClearLetter.raise(letter);
}

// ---- typing

bool LPLetterBoard::TypeLetter(std::string_view character) {
    if (LPLetterCircle::down()) return false;  // the pointer is spelling
    for (LPLetterCircle* l : _letters) {
        // Skipping selected buttons lets a doubled letter be typed: the second L finds the other L
        // button. It also keeps typing out of SelectedLetter's backtracking branch.
        if (IsLetterContain(l) || !SameFolded(l->letter(), character)) continue;
        SelectedLetter(l);
        return true;
    }
    return false;
}

bool LPLetterBoard::RemoveTyped() {
    if (LPLetterCircle::down() || _selectedLetters.empty()) return false;
    if (_selectedLetters.size() == 1) {
        // Nothing left to spell: the word goes away without being judged.
        LPLetterCircle* last = _selectedLetters.back();
        RemoveLetter(last);
        if (LPLineDrawer* d = drawer()) d->ResetLines();
        return true;
    }
    RemoveLetter(_selectedLetters.back());
    if (LPLineDrawer* d = drawer()) {
        d->RemoveLast();
        // The live segment ends on the letter that is now last, not on the removed one.
        d->LineDrawMoved(_selectedLetters.back()->view().worldPosition());
    }
    return true;
}

// With the shared press flags cleared, OnDrag and OnPointerEnter ignore the rest of the press. Its
// eventual release still raises null, which Deactivate drops because the selection is already
// empty.
void LPLetterBoard::CancelGesture() {
    LPLetterCircle::CancelGesture();
    for (LPLetterCircle* l : _selectedLetters) l->setActive(false);
    _selectedLetters.clear();
    if (LPLineDrawer* d = drawer()) d->ResetLines();
}

void LPLetterBoard::Release() {
    if (LPLetterCircle::down()) return;
    Deactivate(nullptr);
}

// ---- shuffle

void LPLetterBoard::Shuffle(float duration) {
    if (_shuffle) return;
    // Only this copy is permuted; _letters keeps its order. If the copy reads B, A, C for A, B, C,
    // then A and B trade places and C gets no tween.
    std::vector<LPLetterCircle*> order = _letters;
    Random* random = runtime().services().random;
    SeededRandom fallback;
    LPUtilities::Shuffle(order, random ? *random : fallback);

    // Every target is read before anything moves: the buttons exchange their current places.
    std::vector<Vec3> targets;
    targets.reserve(order.size());
    for (LPLetterCircle* l : order) targets.push_back(l->view().worldPosition());

    Tween last;
    bool started = false;
    for (std::size_t i = 0; i < _letters.size(); ++i) {
        if (order[i] == _letters[i]) continue;
        last = MoveTo(_letters[i]->view(), targets[i], 2.0f, duration);
        last.setEase(Ease::easeInOutSine);
        started = true;
    }
    // An unchanged order starts no tween, so no completion would clear the flag if it were set.
    if (!started) return;
    _shuffle = true;
    // All the tweens share one duration, so the last one started stands for the whole shuffle.
    last.onComplete([this] { _shuffle = false; });
}

Tween LPLetterBoard::MoveTo(View& obj, Vec3 to, float height, float time) {
    const Vec3 from = obj.worldPosition();
    // Heights within a thousandth of a world unit count as level: mirrored places differ by
    // float noise alone, which must not pick the side.
    const float d = std::abs(from.y - to.y) > 1e-3f ? from.y - to.y : from.x - to.x;
    // A button moving down bulges further down, one moving up further up; two buttons that
    // trade places at the same height pass on opposite sides.
    const Vec3 direction = d > 0 ? Vec3{0.0f, -1.0f, 0.0f} : Vec3{0.0f, 1.0f, 0.0f};
    // Capturing the reference by value would copy the View itself, so the closure holds a pointer.
    View* target = &obj;
    return runtime().tweens().value(obj, 0.0f, 1.0f, time, [=](float t) {
        // The half sine bends the path off the straight line: with height 2 the offset is 0 at t =
        // 0, 2 at t = 0.5 and 0 again at t = 1. The clamps hold the ends if t leaves that range.
        const float offset = std::clamp(std::sin(t * 3.14159265f) * height, 0.0f, height);
        const float k = std::clamp(t, 0.0f, 1.0f);
        target->setWorldPosition(from + (to - from) * k + direction * offset);
    });
}

}  // namespace lp
