#pragma once
// One letter button of the wheel. It turns the pointer's press, drag and enter into the two
// signals the letter board needs (this letter was picked or the finger let go; the finger is
// at a world position), shows its letter and whether it is selected, and plays its note.

#include <optional>
#include <string>

#include "platform/event.h"
#include "platform/input.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class AudioSource;
class Text;
class Toggle;

class LPLetterCircle : public Component,
                       public PointerDownHandler,
                       public PointerUpHandler,
                       public BeginDragHandler,
                       public DragHandler,
                       public EndDragHandler,
                       public PointerEnterHandler {
  public:
    // This button when it is picked, null when the finger is released.
    Event<LPLetterCircle*> SelectedLetterEvent;
    // The finger's world position (in the plane z = 90) while it drags.
    Event<Vec3> DragEvent;

    // Scene data: the letter's colour while selected (none: it keeps its own). The selected
    // look turns the disc and the letter around, so a chosen letter stands out in any theme.
    std::optional<Color> activeTextColor;

    // The selected look; writing it raises nothing of this class.
    bool active() const;
    void setActive(bool value);
    // The label's text (UTF-8).
    std::string letter() const;

    void LoadWithChar(char16_t c);
    // The colour of the "background" child's image; the selection line is drawn in it.
    Color CircleColor() const;
    // Plays the note for a word of `count` letters, when the player's sound is on.
    void PlayEffect(int count);
    // Where the camera's ray through a screen point meets the plane z.
    Vec3 GetWorldPositionOnPlane(Vec2 screenPosition, float z) const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;

    // The wheel-wide gesture flags: a press that began on a letter is held / has begun to drag.
    static bool down() { return _down; }
    static bool dragging() { return _drag; }
    // Forgets the held gesture: later drags and hovers of the same press pick nothing.
    static void CancelGesture();

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void Selected();
    // The parts are taken at awake; a button used before it woke (built inside an open
    // creation batch) looks them up on first use.
    Toggle* toggle() const;
    Text* label() const;
    AudioSource* source() const;

    // On this button's own subtree.
    mutable Toggle* _toggle = nullptr;
    mutable Text* _letter = nullptr;
    static bool _down;
    static bool _drag;
    // The button whose press set the flags: if it goes away mid-gesture its release never
    // comes, and stale flags would let a later hover pick letters.
    static LPLetterCircle* _pressOwner;  // cleared by its onDestroy
    mutable AudioSource* _audioSource = nullptr;
    std::optional<Color> _restText;  // the letter's own colour while the selected one shows
};

}  // namespace lp
