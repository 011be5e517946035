// The crossword tile: a rounded square in the theme's tile colour, hiding its letter until it
// is revealed, with a coin icon in its top-right corner. MakeTileTemplate is declared with
// the other chapter templates in scenes/templates.h.
#include "scenes/crossword_templates.h"

#include <algorithm>

#include "crossword/cube.h"
#include "platform/ui.h"
#include "scenes/templates.h"

namespace lp {

namespace {

// Proportions of the tile's look, as fractions of the tile's shorter side. The letter's
// capitals stand about 60 % of the tile: the display font's capitals are 0.7 of its size.
constexpr float kLetterSize = 0.86f;
constexpr float kCornerRadius = 0.18f;
constexpr float kCoinSize = 0.4f;
constexpr float kCoinInset = 0.05f;

Text& addLetterText(View& v, const LPChapterStyle& style) {
    auto& text = v.addComponent<Text>(std::string(), style.tileLetter);
    text.setBold(true);
    text.setHorizontalAlignment(HAlign::Center);
    text.setVerticalAlignment(VAlign::Middle);
    return text;
}

void fitLetter(Text& text, Vec2 size) {
    text.view().setSize(size);
    text.setFontSize(std::min(size.x, size.y) * kLetterSize);
}

}  // namespace

float TileCornerRadius(const LPChapterStyle& style, Vec2 size) {
    return style.tileTemplate == "square" ? 0.0f : std::min(size.x, size.y) * kCornerRadius;
}

std::shared_ptr<const Template> MakeTileLetterTemplate(const LPChapterStyle& style) {
    auto t = std::make_shared<Template>();
    t->name = "Letter";
    t->color = style.tileLetter;
    t->build = [style](View& root) {
        // Invisible until the reveal fades it in.
        root.addComponent<GroupFader>(0.0f);
        Text& text = addLetterText(root, style);
        fitLetter(text, root.parent() ? root.parent()->size() : root.size());
        root.addComponent<LPCubeLetter>().text = &text;
    };
    return t;
}

std::shared_ptr<const Template> MakeTileTemplate(const LPChapterStyle& style) {
    auto t = std::make_shared<Template>();
    t->name = "Tile";
    t->color = style.tile;
    auto letter = MakeTileLetterTemplate(style);
    t->build = [style, letter](View& root) {
        auto& image = root.addComponent<Image>(style.tile);
        image.setShape(ImageShape::RoundedRectangle);
        image.setPreserveAspect(true);  // cells of a wide or tall grid still show square tiles
        image.setRaycastTarget(false);

        View& label = root.createChild("Text");
        Text& text = addLetterText(label, style);

        View& coin = root.createChild("Coin");
        auto& coinImage = coin.addComponent<Image>(Color{1.0f, 1.0f, 1.0f, 1.0f});
        coinImage.setSprite("coin");
        coinImage.setRaycastTarget(false);
        coinImage.setEnabled(false);  // shown only for a live coin

        auto& cube = root.addComponent<LPCube>();
        cube.cubeText = &text;
        cube.letterTemplate = letter;
        cube.coin = coin.handle();
        cube.fitContent = [style](LPCube& c, Vec2 size) {
            View& tile = c.view();
            if (auto* img = tile.getComponent<Image>())
                img->setCornerRadius(TileCornerRadius(style, size));
            if (c.cubeText) fitLetter(*c.cubeText, size);
            if (View* icon = tile.findChild("Coin")) {
                const float side = std::min(size.x, size.y);
                const float s = side * kCoinSize;
                const float inset = side * kCoinInset + s * 0.5f;
                icon->setSize({s, s});
                // In the corner of the square the tile draws.
                icon->setLocalPosition({side * 0.5f - inset, side * 0.5f - inset, 0.0f});
            }
        };
    };
    return t;
}

}  // namespace lp
