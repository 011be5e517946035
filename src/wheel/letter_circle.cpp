/*
 * Turns pointer callbacks on a button into SelectedLetterEvent and DragEvent. The press and drag
 * flags are static, so a press on one button lets the others pick themselves when the pointer
 * enters them. The first pick needs only the press, later ones need press and drag together, and
 * the release raises null. Toggle, label and audio source are looked up on demand and remembered.
 */
#include "wheel/letter_circle.h"

#include "audio/sound_manager.h"
#include "core/text.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace lp {

bool LPLetterCircle::_down = false;
bool LPLetterCircle::_drag = false;
LPLetterCircle* LPLetterCircle::_pressOwner = nullptr;

void LPLetterCircle::awake() {
    _toggle = view().getComponent<Toggle>();
    _audioSource = view().getComponent<AudioSource>();
    if (View* text = view().findChild("Text")) _letter = text->getComponent<Text>();
}

void LPLetterCircle::CancelGesture() {
    _down = false;
    _drag = false;
    _pressOwner = nullptr;
}

// Only the button that owns the press may clear the flags; destroying another one leaves the
// gesture running.
void LPLetterCircle::onDestroy() {
    if (_pressOwner == this) {
        _pressOwner = nullptr;
        _down = false;
        _drag = false;
    }
}

// A failed lookup is not remembered, so each later call tries again.
Toggle* LPLetterCircle::toggle() const {
    if (!_toggle) _toggle = view().getComponent<Toggle>();
    return _toggle;
}

Text* LPLetterCircle::label() const {
    if (!_letter) {
        if (View* text = view().findChild("Text")) _letter = text->getComponent<Text>();
    }
    return _letter;
}

AudioSource* LPLetterCircle::source() const {
    if (!_audioSource) _audioSource = view().getComponent<AudioSource>();
    return _audioSource;
}

bool LPLetterCircle::active() const {
    const Toggle* t = toggle();
    return t && t->isOn();
}

void LPLetterCircle::setActive(bool value) {
    if (Toggle* t = toggle()) t->setIsOn(value);
    Text* t = label();
    if (!t || !activeTextColor) return;
    // The resting colour is saved once: a second setActive(true) would otherwise store the active
    // colour and lose the original.
    if (value && !_restText) _restText = t->color();
    if (value) {
        t->setColor(*activeTextColor);
    } else if (_restText) {
        t->setColor(*_restText);
        _restText.reset();
    }
}

std::string LPLetterCircle::letter() const {
    const Text* t = label();
    return t ? t->text() : std::string();
}

void LPLetterCircle::LoadWithChar(char16_t c) {
    if (Text* t = label()) t->setText(Utf8(std::u16string(1, c)));
}

Color LPLetterCircle::CircleColor() const {
    if (View* bg = view().findChild("background")) {
        if (const Image* img = bg->getComponent<Image>()) return img->color();
    }
    return Color{};
}

void LPLetterCircle::PlayEffect(int count) {
    // Without a sound manager the switch reads as on, as the manager itself reads it without
    // settings.
    if (LPSoundManager::instance && !LPSoundManager::instance->sound()) return;
    AudioSource* s = source();
    if (!s) return;
    // The pitch is set before Play so that the note starts at it.
    s->setPitch(LPSoundManager::PitchForIdx(count));
    s->Play();
}

Vec3 LPLetterCircle::GetWorldPositionOnPlane(Vec2 screenPosition, float z) const {
    const Ray ray = runtime().camera().screenPointToRay(screenPosition);
    return ray.point(rayPlaneDistance(ray, z));
}

void LPLetterCircle::Selected() {
    if (SelectedLetterEvent.hasSubscribers()) SelectedLetterEvent.raise(this);
}

void LPLetterCircle::OnPointerDown(PointerEventData&) {
    _down = true;
    _pressOwner = this;
    Selected();
}

// The press flag drops before the event is raised, so handlers of the release already see down()
// as false and are not refused by TypeLetter or Release.
void LPLetterCircle::OnPointerUp(PointerEventData&) {
    _down = false;
    if (_pressOwner == this) _pressOwner = nullptr;
    if (SelectedLetterEvent.hasSubscribers()) SelectedLetterEvent.raise(nullptr);
}

void LPLetterCircle::OnBeginDrag(PointerEventData&) {
    _drag = true;
}

void LPLetterCircle::OnDrag(PointerEventData&) {
    if (!_down || !_drag || !DragEvent.hasSubscribers()) return;
    // The pointer's own position, not the event's: the line end sits under the finger.
    const Vec2 screen = runtime().input().primaryPosition();
    DragEvent.raise(GetWorldPositionOnPlane(screen, 90.0f));
}

void LPLetterCircle::OnEndDrag(PointerEventData&) {
    _drag = false;
}

void LPLetterCircle::OnPointerEnter(PointerEventData&) {
    // Entering a selected button raises the event as well; the board decides between backtracking
    // and ignoring it.
    if (_down && _drag) Selected();
}

}  // namespace lp
