#pragma once
// SDL mouse and touch events -> the input system's raw pointer events in output pixels (the
// camera's screen is the renderer's output, so on a 2x screen window coordinates double).
// Only one pointer drives the game: the mouse, or the first finger down while no other is.
// A touch arrives once: SDL's synthetic mouse events for touches are ignored. Only the left
// button presses: the others do nothing. Typed characters come from SDL's text input (so any
// layout's letters arrive as typed), other keys from key presses by SDL's key names.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/keyboard.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/pointer_log.h"

union SDL_Event;

namespace lp {

class InputSystem;
class Camera;

class SdlInput {
  public:
    // Every pointer event delivered, in canvas units (for --record).
    using Listener = std::function<void(PointerKind kind, Vec2 canvas)>;

    SdlInput(InputSystem& input, const Camera& camera) : input_(input), camera_(camera) {}

    // The current mapping of window units to output pixels.
    void setLetterbox(const Letterbox& box) { box_ = box; }
    void setListener(Listener listener) { listener_ = std::move(listener); }
    // Every key delivered (for --record).
    using KeyListener = std::function<void(const KeyEvent& key)>;
    void setKeyListener(KeyListener listener) { keyListener_ = std::move(listener); }
    // Called on F11, which the window handles rather than the game.
    void setFullscreenToggle(std::function<void()> toggle) { fullscreen_ = std::move(toggle); }

    // The key an SDL key press means to the game; nothing for keys the game leaves alone
    // (characters, which arrive as text, and bare modifiers).
    static std::optional<KeyEvent> keyFromSdl(int keycode, unsigned modifiers, bool repeat);

    // Feeds the event to the input system when it is pointer input; true when it was.
    bool handle(const SDL_Event& event);

    // The pointer id the game sees: 0 for the mouse, 1 for the driving finger.
    static constexpr int kMousePointer = 0;
    static constexpr int kTouchPointer = 1;

  private:
    void deliver(PointerKind kind, int pointer, Vec2 outputPx);
    void deliverKey(KeyEvent key);

    InputSystem& input_;
    const Camera& camera_;
    Letterbox box_;
    Listener listener_;
    KeyListener keyListener_;
    std::function<void()> fullscreen_;
    bool fingerDown_ = false;
    std::int64_t finger_ = 0;
    std::int64_t touchDevice_ = 0;
    bool mouseDown_ = false;
};

}  // namespace lp
