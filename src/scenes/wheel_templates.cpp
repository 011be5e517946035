// The wheel letter button, the selection-line segment, and the wheel view.
#include "scenes/wheel_templates.h"

#include <glm/glm.hpp>

#include "platform/audio.h"
#include "platform/contrast.h"
#include "platform/drawing.h"
#include "platform/ui.h"
#include "scenes/game_content.h"
#include "wheel/letter_board.h"
#include "wheel/letter_circle.h"
#include "wheel/line_drawer.h"
#include "wheel/scale_with_rect.h"

namespace lp {

namespace {

Image& circle(View& v, Color c, bool hit) {
    auto& img = v.addComponent<Image>(c);
    img.setShape(ImageShape::Circle);
    img.setRaycastTarget(hit);
    return img;
}

}  // namespace

Color SelectedWheelLetterColor(const LPChapterStyle& style) {
    // Turned around: the disc takes the letter's colour and the letter the disc's, so the
    // two looks are as far apart as the letter is from its disc, in every theme.
    return style.wheelText.withAlpha(1.0f);
}

std::shared_ptr<const Template> MakeWheelLetterTemplate(const LPChapterStyle& style) {
    auto t = std::make_shared<Template>();
    t->name = "Letter";
    t->color = style.wheelLetter;
    t->build = [style](View& root) {
        const Vec2 size{kWheelLetterSize, kWheelLetterSize};
        root.setSize(size);

        View& background = root.createChild("background");
        background.setSize(size);
        circle(background, style.wheelLetter, true);

        // The selected look: the disc in the letter's colour (the letter then takes the
        // disc's), and a ring of the disc's colour around it, clear of it, on the board.
        View& on = root.createChild("On");
        on.setSize(size);
        circle(on, SelectedWheelLetterColor(style), false);
        View& ring = on.createChild("Ring");
        ring.setSize(size * 1.2f);
        auto& ringImage = ring.addComponent<Image>(style.wheelLetter.withAlpha(1.0f));
        ringImage.setShape(ImageShape::Ring);
        ringImage.setRingThickness(7.0f);
        ringImage.setRaycastTarget(false);

        View& textView = root.createChild("Text");
        textView.setSize(size);
        auto& text = textView.addComponent<Text>(std::string(), style.wheelText);
        text.setFont("display");
        text.setBold(true);
        text.setFontSize(kWheelLetterSize * 0.55f);

        auto& toggle = root.addComponent<Toggle>(false);
        toggle.setToggleOnClick(false);  // only the board selects a letter
        toggle.setOnLook(&on);

        auto& source = root.addComponent<AudioSource>();
        source.setClip(root.runtime().audio().clip(kWheelLetterSound));

        root.addComponent<LPScaleWithRect>(size);
        root.addComponent<LPLetterCircle>().activeTextColor = style.wheelLetter.withAlpha(1.0f);
    };
    return t;
}

std::shared_ptr<const Template> MakeLineSegmentTemplate(const LPChapterStyle& style) {
    auto t = std::make_shared<Template>();
    t->name = "Line";
    t->color = style.wheelLetter;
    t->build = [c = style.wheelLetter](View& root) {
        auto& line = root.addComponent<PolylineRenderer>();
        line.setUseWorldSpace(true);
        line.setWidth(kSelectionLineWidth);
        line.setRoundJoins(true);
        line.setRoundCaps(true);
        line.setColorGradient(ColorGradient::solid(Color{c.r, c.g, c.b, 1.0f}));
        root.addComponent<LPLine>();
    };
    return t;
}

LetterWheel BuildLetterWheel(View& parent, Vec3 position, float radius, float scaleDelta,
                             const LPChapterStyle& style) {
    Runtime& rt = parent.runtime();
    rt.beginBatch();
    LetterWheel w;
    // Wide enough for the buttons at full size, with a margin.
    const float disc = 2.0f * radius + kWheelLetterSize * 1.25f;

    View& root = parent.createChild("LetterWheel");
    root.setLocalPosition(position);
    root.setSize({disc, disc});
    w.root = &root;

    // The disc eats presses that miss every button, so they start nothing underneath.
    View& backdrop = root.createChild("BoardImage");
    backdrop.setSize({disc, disc});
    w.backdropImage = &circle(backdrop, Color{1, 1, 1, 0.2f}, true);
    w.backdropFader = &backdrop.addComponent<GroupFader>();
    w.backdrop = &backdrop;

    View& board = root.createChild("LetterBoard");
    board.setSize({disc, disc});
    w.board = &board;
    View& lines = board.createChild("Lines");
    w.lines = &lines;
    w.fader = &board.addComponent<GroupFader>(1.0f, false, false);
    auto& drawer = board.addComponent<LPLineDrawer>();
    drawer.lineTemplate = MakeLineSegmentTemplate(style);
    drawer.lineParent = &lines;
    w.lineDrawer = &drawer;
    auto& letterBoard = board.addComponent<LPLetterBoard>();
    letterBoard.radius = radius;
    letterBoard.scaleDelta = scaleDelta;
    letterBoard.boardImage = w.backdropImage;
    w.letterBoard = &letterBoard;
    rt.endBatch();
    return w;
}

}  // namespace lp
