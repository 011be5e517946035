#pragma once
// Keyboard input. Backends queue key presses; the input system hands them to the keyboard
// at dispatch, after the frame's pointer events. A key goes to the top-most live key scope
// (a screen or a popup): its own handler sees it first, then Tab / Shift+Tab move the focus
// ring over the scope's interactable controls, Enter / Space press the focused one as a
// click would, and Escape presses the scope's cancel button. Nothing here ever quits.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/view.h"

namespace lp {

class Button;
class Runtime;
class Selectable;

struct KeyEvent {
    // A named key, spelled as SDL names it ("Return", "Backspace", "Tab", "Escape", "Space",
    // "F5"), or the character typed, as UTF-8 ("a", "ß").
    std::string key;
    bool shift = false;
    bool ctrl = false;  // Ctrl, Alt or the system key: a shortcut, never typing
    bool repeat = false;

    // One UTF-8 code point that is not a space: something typed.
    bool isCharacter() const;
    // The key matches the SDL name (ASCII case does not matter: "return" is "Return").
    bool is(std::string_view name) const;
    bool isSubmit() const { return is("Return") || is("Keypad Enter") || is("Space"); }
};

// Marks a screen or popup whose controls the keyboard reaches. It is live while its view is
// active and input reaches it (every group fader above lets it through).
class KeyScope : public Component {
  public:
    // Scene data. What Escape presses (null: Escape does nothing here).
    Button* cancel = nullptr;
    // Sees every key first; true when it used the key.
    std::function<bool(const KeyEvent&)> onKey;

    bool live() const;
};

class Keyboard {
  public:
    explicit Keyboard(Runtime& runtime) : runtime_(runtime) {}

    void keyDown(KeyEvent event) {
        used_ = true;
        queue_.push_back(std::move(event));
    }
    // Whether any key arrived in this run: a keyboard is there to use.
    bool used() const { return used_; }
    void dispatch();
    bool pending() const { return !queue_.empty(); }

    // The top-most live scope, or null.
    KeyScope* topScope() const;
    // The controls Tab walks in the scope, in drawing order.
    std::vector<Selectable*> focusables(const KeyScope& scope) const;
    // The control the ring is on while it is still reachable; null otherwise.
    Selectable* focused() const;
    void moveFocus(bool backwards);
    void clearFocus();
    // Clicks the view's controls as a pointer click would (sounds and all).
    void press(View& view);

  private:
    void handle(const KeyEvent& event);

    Runtime& runtime_;
    std::vector<KeyEvent> queue_;
    ViewHandle focus_;
    ViewHandle focusScope_;
    bool used_ = false;
};

}  // namespace lp
