// A small demo scene of the desktop runtime: tiles of the first chapter, a label, a button and
// a toggle, so the backend can be seen, driven and tested apart from the game (lumopath-demo).

#include "app/demo/demo_scene.h"

#include <memory>

#include "platform/camera.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/game_settings.h"
#include "scenes/game_content.h"
#include "scenes/templates.h"
#include "scenes/view_builders.h"
#include "widgets/widgets.h"

namespace lp {

namespace {

constexpr Color kInk{0.12f, 0.16f, 0.22f, 1.0f};

// Lays a view out in canvas units: centre (cx, cy) from the top-left, y down.
void placeOnCanvas(View& v, float cx, float cy, float w, float h) {
    // The view's local origin is the canvas centre with y up, so half the canvas is subtracted
    // from x and y is flipped. A cy of 260 lands 260 units below the top edge, and a cx of half
    // the canvas width gives x = 0.
    v.setLocalPosition({cx - kCanvasWidth * 0.5f, kCanvasHeight * 0.5f - cy, 0.0f});
    v.setSize({w, h});
}

}  // namespace

// Needs non-null content with at least one chapter, because the theme comes from the first. The
// managers are built before the views, as the coin label further down reads the game settings.
void BuildDemo(Runtime& runtime, const std::shared_ptr<const GameContent>& content) {
    BuildManagers(runtime, *content);
    const LPChapterTheme& theme = content->chapters.front().chapterTheme;
    runtime.camera().setClearColor({0.02f, 0.03f, 0.08f, 1.0f});

    View& canvas = runtime.createCanvas("Canvas");
    View& background = canvas.createChild("background");
    background.setSize({kCanvasWidth, kCanvasHeight});
    // Covers the whole canvas, so it is kept from being a raycast target; it is only a backdrop
    // for the controls.
    background.addComponent<Image>(theme.backgroundColor).setRaycastTarget(false);

    View& title = canvas.createChild("Title");
    placeOnCanvas(title, 540, 260, 1000, 200);
    label(title, "Text", "Lumo Path", Vec3(0.0f), title.size(), 140, theme.style.tile, "display");

    // A row of tiles from the chapter's own template, each with its letter.
    const auto tile = MakeTileTemplate(theme.style);
    View& row = canvas.createChild("Tiles");
    const std::string letters = "LUMO";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        View& t = runtime.instantiate(*tile, &row);
        t.setName("Tile " + std::to_string(i + 1));
        // Subtracting 1.5 centres four tiles on x = 540: they land at 240, 440, 640 and 840. At
        // 170 wide and 200 apart, they leave gaps of 30. The 1.5 belongs to four letters and must
        // change with the word's length.
        placeOnCanvas(t, 540 + (static_cast<float>(i) - 1.5f) * 200, 620, 170, 170);
        if (auto* img = t.getComponent<Image>()) {
            img->setShape(ImageShape::RoundedRectangle);
            img->setCornerRadius(24);
        }
        label(t, "Letter", std::string(1, letters[i]), Vec3(0.0f), t.size(), 110,
              theme.style.tileLetter, "display");
    }

    View& coins = canvas.createChild(LPCoinLabel::kViewName);
    placeOnCanvas(coins, 540, 860, 600, 100);
    // Read once while building, with 0 when there are no game settings.
    const int amount = LPGameSettings::instance ? LPGameSettings::instance->coins() : 0;
    label(coins, "Text", "<sprite=0>" + std::to_string(amount), Vec3(0.0f), coins.size(), 72,
          {0.75f, 0.5f, 0.05f, 1}, "display");

    View& statusView = canvas.createChild("Label");
    placeOnCanvas(statusView, 540, 1020, 900, 140);
    Text& status =
        label(statusView, "Text", "Press Play", Vec3(0.0f), statusView.size(), 64, kInk, "text");

    // The button: counts presses and pops the tiles.
    View& play = canvas.createChild("Play");
    placeOnCanvas(play, 540, 1300, 480, 160);
    auto& face = play.addComponent<Image>(theme.buttonColor);
    face.setShape(ImageShape::RoundedRectangle);
    // Half the button's height of 160, which makes the ends full half circles.
    face.setCornerRadius(80);
    label(play, "Text", "Play", Vec3(0.0f), play.size(), 80, {1, 1, 1, 1}, "display");
    auto& button = play.addComponent<Button>();
    // Shared, because the click handler outlives this function; a plain local captured by
    // reference would be gone by the first press.
    auto presses = std::make_shared<int>(0);
    // The handler holds references to the status text and the tile row, so both views must live as
    // long as the button can be pressed.
    play.keep(button.onClick.subscribe([&runtime, &status, &row, presses] {
        ++*presses;
        status.setText("Pressed " + std::to_string(*presses));
        for (std::size_t i = 0; i < row.childCount(); ++i) {
            View& t = *row.child(i);
            // Back to normal size first. A press in the middle of a pop would otherwise start the
            // next one from an enlarged tile, and the ping-pong would return to that size.
            t.setLocalScale(Vec3(1.0f));
            // Each tile starts 0.06 s after the one before, at 0, 0.06, 0.12 and 0.18 s, so the
            // pop runs along the row as a wave.
            runtime.tweens()
                .scale(t, Vec3(1.2f), 0.15f)
                .setDelay(0.06f * static_cast<float>(i))
                .setEase(Ease::easeInOutSine)
                .setPingPong();
        }
    }));

    // The toggle: a ring that shows a dot while on.
    View& toggleView = canvas.createChild("Sound");
    placeOnCanvas(toggleView, 540, 1560, 140, 140);
    auto& ring = toggleView.addComponent<Image>(Color{1, 1, 1, 1});
    ring.setColor(theme.style.tile);
    ring.setShape(ImageShape::Ring);
    ring.setRingThickness(12);
    View& dot = toggleView.createChild("On");
    dot.setSize({80, 80});
    dot.addComponent<Image>(theme.style.tile).setShape(ImageShape::Circle);
    // Starts on, which the hint's first text "Sound on" below has to match, as that text is
    // otherwise set only when the value changes.
    auto& toggle = toggleView.addComponent<Toggle>(true);
    toggle.setOnLook(&dot);

    View& hint = canvas.createChild("Hint");
    placeOnCanvas(hint, 540, 1760, 800, 80);
    auto& hintText =
        label(hint, "Text", "Sound on", Vec3(0.0f), hint.size(), 48, kInk.withAlpha(0.7f), "text");
    // Changes only the wording of the hint; no sound setting is touched here.
    hint.keep(toggle.onValueChanged.subscribe(
        [&hintText](bool on) { hintText.setText(on ? "Sound on" : "Sound off"); }));
}

}  // namespace lp
