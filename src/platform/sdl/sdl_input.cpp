/*
 * Turns SDL events into pointer, scroll and key calls on the input system, then reports pointer
 * and key events to the optional listeners. Mouse positions are scaled from window units and
 * finger positions from fractions of the output, so both arrive in output pixels. The held-button
 * and driving-finger fields carry state between events and filter out repeats and extra fingers. A
 * character typed without Ctrl or Alt comes through SDL's text event, while shortcuts and named
 * keys come through the key press, so one keystroke is not delivered twice.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <string>

#include "platform/camera.h"
#include "platform/input.h"

namespace lp {

// True means the event was consumed, which includes input that is dropped on purpose, such as a
// second finger; false leaves it to the caller.
bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            // With a 1080x1920 output behind a 540x960 window the factor is 2, so a click at (100,
            // 50) becomes pixel (200, 100).
            const Vec2 px = Vec2{static_cast<float>(e.button.x), static_cast<float>(e.button.y)} *
                            (box_.output / box_.window);
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down == mouseDown_) return true;  // a repeated press or a stray release
            mouseDown_ = down;
            deliver(down ? PointerKind::Press : PointerKind::Release, kMousePointer, px);
            return true;
        }
        // Moves go out whether or not the button is held, so the input system also sees the mouse
        // hover.
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            const Vec2 px = Vec2{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)} *
                            (box_.output / box_.window);
            deliver(PointerKind::Move, kMousePointer, px);
            return true;
        }
        case SDL_FINGERDOWN: {
            if (fingerDown_) return true;  // a second finger: ignored
            fingerDown_ = true;
            finger_ = e.tfinger.fingerId;
            touchDevice_ = e.tfinger.touchId;
            // SDL gives finger positions as fractions from 0 to 1, so the output size alone scales
            // them: 0.5 across 1080 pixels is 540.
            deliver(PointerKind::Press, kTouchPointer,
                    Vec2{e.tfinger.x, e.tfinger.y} * box_.output);
            return true;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Both ids must match the driving finger. When that finger lifts, another one still
            // resting on the screen does not take over; the next press has to be a new finger
            // down.
            if (!fingerDown_ || e.tfinger.fingerId != finger_ || e.tfinger.touchId != touchDevice_)
                return true;
            const Vec2 px = Vec2{e.tfinger.x, e.tfinger.y} * box_.output;
            if (e.type == SDL_FINGERUP) {
                fingerDown_ = false;
                deliver(PointerKind::Release, kTouchPointer, px);
            } else {
                deliver(PointerKind::Move, kTouchPointer, px);
            }
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            float notches = e.wheel.preciseY;
            // A flipped wheel reports its amounts negated, and negating again gives one direction
            // for all devices.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) input_.scroll(notches);
            return true;
        }
        case SDL_TEXTINPUT: {
            // One key per character: an input method may commit several at once.
            const std::string text = e.text.text;
            for (std::size_t i = 0; i < text.size();) {
                const auto lead = static_cast<unsigned char>(text[i]);
                // The first byte of a UTF-8 character tells its length: "aé" is the bytes 61 C3
                // A9, so the loop takes one byte, then two.
                const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
                KeyEvent key;
                key.key = text.substr(i, n);
                i += n;
                if (key.isCharacter()) deliverKey(std::move(key));
            }
            return true;
        }
        case SDL_KEYDOWN: {
            // The repeat test keeps a held F11 from toggling back and forth.
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                if (fullscreen_) fullscreen_();
                return true;
            }
            auto key = keyFromSdl(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0);
            if (!key) return false;
            deliverKey(std::move(*key));
            return true;
        }
        default:
            return false;
    }
}

std::optional<KeyEvent> SdlInput::keyFromSdl(int keycode, unsigned modifiers, bool repeat) {
    KeyEvent key;
    key.shift = (modifiers & KMOD_SHIFT) != 0;
    // Alt and the GUI key count as ctrl too, so a letter pressed with one of them becomes a
    // shortcut below.
    key.ctrl = (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
    key.repeat = repeat;
    switch (keycode) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_UNKNOWN:
            return std::nullopt;
        default:
            break;
    }
    // Printable keys type through text input; with Ctrl or Alt they are shortcuts instead.
    const bool printable = keycode > SDLK_SPACE && keycode < 0x7F;
    // Codes with the scancode bit are keys without a character, such as F1, and go on by name.
    // Plain "a" (0x61) returns nothing here and arrives as text; with Ctrl it goes on as "A".
    // Space is outside the range and keeps its SDL name.
    const bool character = printable || (keycode >= 0xA0 && !(keycode & SDLK_SCANCODE_MASK));
    if (character && !key.ctrl) return std::nullopt;
    const char* name = SDL_GetKeyName(keycode);
    if (!name || !*name) return std::nullopt;
    key.key = name;
    return key;
}

void SdlInput::deliverKey(KeyEvent key) {
    input_.keyboard().keyDown(key);
    if (keyListener_) keyListener_(key);
}

void SdlInput::deliver(PointerKind kind, int pointer, Vec2 px) {
    switch (kind) {
        case PointerKind::Press:
            input_.pointerDown(pointer, px);
            break;
        case PointerKind::Move:
            input_.pointerMove(pointer, px);
            break;
        case PointerKind::Release:
            input_.pointerUp(pointer, px);
            break;
        case PointerKind::Key:
            return;  // keys go through deliverKey
    }
    // The input system got output pixels; the listener gets the same point in canvas units, after
    // the input system has handled it.
    if (listener_) listener_(kind, camera_.screenToCanvas(px));
}

}  // namespace lp
