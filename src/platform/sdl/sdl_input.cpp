#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include "platform/camera.h"
#include "platform/input.h"

namespace lp {

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            const Vec2 px = Vec2{static_cast<float>(e.button.x), static_cast<float>(e.button.y)} *
                            (box_.output / box_.window);
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down == mouseDown_) return true;  // a repeated press or a stray release
            mouseDown_ = down;
            deliver(down ? PointerKind::Press : PointerKind::Release, kMousePointer, px);
            return true;
        }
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
            deliver(PointerKind::Press, kTouchPointer,
                    Vec2{e.tfinger.x, e.tfinger.y} * box_.output);
            return true;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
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
        default:
            return false;
    }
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
    }
    if (listener_) listener_(kind, camera_.screenToCanvas(px));
}

}  // namespace lp
