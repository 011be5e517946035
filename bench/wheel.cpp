// Costs of the letter wheel: one frame of a finger dragging over it (dispatch, hit test,
// enter/exit, the live segment) and building a level's buttons.

#include <benchmark/benchmark.h>

#include <cmath>

#include "core/text.h"
#include "platform/camera.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "scenes/wheel_templates.h"
#include "wheel/letter_board.h"
#include "wheel/letter_circle.h"

namespace {

lp::LPLevelData level(int letters) {
    lp::LPLevelData l;
    lp::LPWordData w;
    w.word = lp::Utf16(std::string("ABCDEFGHIJKLMNOPQRST").substr(0, letters));
    l.words.push_back(w);
    return l;
}

lp::LPChapterTheme theme() {
    lp::LPChapterTheme t;
    t.style.wheelLetter = lp::Color{0.95f, 0.65f, 0.25f, 1};
    t.letterBoardLetter = lp::MakeWheelLetterTemplate(t.style);
    return t;
}

// The finger circles round the wheel, through every button, while a press is held.
void BM_WheelDragFrame(benchmark::State& state) {
    lp::HeadlessRuntime game;
    lp::View& canvas = game.runtime().createCanvas("Canvas");
    auto wheel = lp::BuildLetterWheel(canvas, {0, -500, 0}, 250, 0.1f, theme().style);
    wheel.fader->setInteractable(true);
    wheel.fader->setBlocksInput(true);
    wheel.letterBoard->LoadLevel(level(static_cast<int>(state.range(0))), theme());
    game.frame();
    const lp::Vec2 centre = game.canvasCenter(*wheel.board);
    auto& input = game.runtime().input();
    auto& camera = game.runtime().camera();
    const lp::Vec2 first = game.canvasCenter(wheel.letterBoard->letters()[0]->view());
    input.pointerDown(0, camera.canvasToScreen(first));
    game.frame();
    float angle = 0;
    for (auto _ : state) {
        angle += 0.05f;
        const lp::Vec2 p = centre + lp::Vec2{std::sin(angle), -std::cos(angle)} * 250.0f;
        input.pointerMove(0, camera.canvasToScreen(p));
        game.frame();
    }
}
BENCHMARK(BM_WheelDragFrame)->Arg(4)->Arg(7)->Arg(12);

// LoadLevel on a fresh board: cloning and wiring the buttons.
void BM_WheelLoadLevel(benchmark::State& state) {
    lp::HeadlessRuntime game;
    lp::View& canvas = game.runtime().createCanvas("Canvas");
    const auto t = theme();
    const auto l = level(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto wheel = lp::BuildLetterWheel(canvas, {0, -500, 0}, 250, 0.1f, t.style);
        wheel.letterBoard->LoadLevel(l, t);
        state.PauseTiming();
        wheel.root->destroy();
        game.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WheelLoadLevel)->Arg(4)->Arg(7)->Arg(12);

}  // namespace
