// SDL pointer events through SdlInput into the real input system: window units on a
// letterboxed, high-density output reach the view under them.

#include <SDL.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/sdl/sdl_input.h"
#include "platform/ui.h"

namespace lp {
namespace {

SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}

// Two buttons side by side in the canvas; clicks are counted per button.
struct Board {
    HeadlessRuntime headless;
    Runtime& rt = headless.runtime();
    int left = 0, right = 0;
    std::unique_ptr<SdlInput> input;
    std::vector<std::pair<PointerKind, Vec2>> heard;

    // A window of 600 x 960 units drawn at twice the density: the canvas is 1920 px tall,
    // 1080 px wide, with 60 px bars left and right.
    Board() {
        View& canvas = rt.createCanvas("Canvas");
        addButton(canvas, "Left", 270, left);
        addButton(canvas, "Right", 810, right);
        const Letterbox box = Letterbox::fit({1200, 1920}, {600, 960});
        rt.camera().setScreenSize(1200, 1920);
        input = std::make_unique<SdlInput>(rt.input(), rt.camera());
        input->setLetterbox(box);
        input->setListener([this](PointerKind k, Vec2 c) { heard.push_back({k, c}); });
        headless.frame();
    }
    void addButton(View& canvas, const std::string& name, float cx, int& counter) {
        View& v = canvas.createChild(name);
        v.setLocalPosition({cx - kCanvasWidth * 0.5f, 0, 0});
        v.setSize({400, 400});
        v.addComponent<Image>();
        v.keep(v.addComponent<Button>().onClick.subscribe([&counter] { ++counter; }));
    }
    void send(const SDL_Event& e) {
        input->handle(e);
        headless.frame();
    }
};

TEST(SdlInput, AClickInWindowUnitsReachesTheViewUnderIt) {
    Board b;
    // Window x 30 + 135 = canvas 270 at half a canvas unit per window unit (bars of 30 units).
    b.send(mouseButton(SDL_MOUSEBUTTONDOWN, 165, 480));
    b.send(mouseButton(SDL_MOUSEBUTTONUP, 165, 480));
    EXPECT_EQ(b.left, 1);
    EXPECT_EQ(b.right, 0);
    b.send(mouseButton(SDL_MOUSEBUTTONDOWN, 435, 480));
    b.send(mouseButton(SDL_MOUSEBUTTONUP, 435, 480));
    EXPECT_EQ(b.right, 1);
    ASSERT_FALSE(b.heard.empty());
    EXPECT_NEAR(b.heard.front().second.x, 270, 0.5f);
    EXPECT_NEAR(b.heard.front().second.y, 960, 0.5f);
    // Pixels reach the input system as output pixels, the camera's screen.
    EXPECT_NEAR(b.rt.input().primaryPosition().x, 870, 0.5f);
}

TEST(SdlInput, ATouchArrivesOnceAndOnlyTheFirstFingerCounts) {
    Board b;
    const float nx = 165.0f / 600.0f, ny = 0.5f;
    b.send(finger(SDL_FINGERDOWN, 1, nx, ny));
    // SDL's mouse copy of the same touch, and a second finger on the other button.
    b.send(mouseButton(SDL_MOUSEBUTTONDOWN, 165, 480, SDL_TOUCH_MOUSEID));
    b.send(finger(SDL_FINGERDOWN, 2, 435.0f / 600.0f, ny));
    b.send(finger(SDL_FINGERUP, 2, 435.0f / 600.0f, ny));
    b.send(mouseButton(SDL_MOUSEBUTTONUP, 165, 480, SDL_TOUCH_MOUSEID));
    EXPECT_EQ(b.left, 0);  // still held
    b.send(finger(SDL_FINGERUP, 1, nx, ny));
    EXPECT_EQ(b.left, 1);
    EXPECT_EQ(b.right, 0);
    ASSERT_EQ(b.heard.size(), 2u);
    EXPECT_EQ(b.heard[0].first, PointerKind::Press);
    EXPECT_EQ(b.heard[1].first, PointerKind::Release);
    // The next touch may be any finger.
    b.send(finger(SDL_FINGERDOWN, 3, 435.0f / 600.0f, ny));
    b.send(finger(SDL_FINGERUP, 3, 435.0f / 600.0f, ny));
    EXPECT_EQ(b.right, 1);
}

TEST(SdlInput, OtherButtonsAndNonPointerEventsAreNotInput) {
    Board b;
    SDL_Event right = mouseButton(SDL_MOUSEBUTTONDOWN, 165, 480);
    right.button.button = SDL_BUTTON_RIGHT;
    EXPECT_FALSE(b.input->handle(right));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(b.input->handle(key));
    // A release with no press (the press happened outside the window) is dropped.
    EXPECT_TRUE(b.input->handle(mouseButton(SDL_MOUSEBUTTONUP, 165, 480)));
    EXPECT_TRUE(b.heard.empty());
}

TEST(SdlInput, KeysArriveByNameAndTypedCharactersAsText) {
    Board b;
    std::vector<std::string> keys;
    b.input->setKeyListener([&keys](const KeyEvent& k) {
        keys.push_back((k.ctrl ? "ctrl+" : "") + std::string(k.shift ? "shift+" : "") + k.key);
    });
    int fullscreen = 0;
    b.input->setFullscreenToggle([&fullscreen] { ++fullscreen; });
    auto press = [&](SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return b.input->handle(e);
    };
    // A letter key types through the text event that follows it, so it counts once.
    EXPECT_FALSE(press(SDLK_a));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "a\xC3\xA9 ");  // "aé "
    EXPECT_TRUE(b.input->handle(text));
    EXPECT_TRUE(press(SDLK_BACKSPACE));
    EXPECT_TRUE(press(SDLK_RETURN));
    EXPECT_TRUE(press(SDLK_SPACE));
    EXPECT_TRUE(press(SDLK_TAB, KMOD_LSHIFT));
    EXPECT_TRUE(press(SDLK_ESCAPE));
    EXPECT_TRUE(press(SDLK_s, KMOD_LCTRL));  // a shortcut, not typing
    EXPECT_FALSE(press(SDLK_LSHIFT));
    EXPECT_TRUE(press(SDLK_F11));
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "\xC3\xA9", "Backspace", "Return", "Space",
                                              "shift+Tab", "Escape", "ctrl+S"}));
    EXPECT_EQ(fullscreen, 1) << "F11 belongs to the window, not the game";

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    EXPECT_TRUE(b.input->handle(wheel));
    EXPECT_TRUE(b.rt.input().active()) << "the turn waits for the next frame";
}

}  // namespace
}  // namespace lp
