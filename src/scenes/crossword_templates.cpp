// Placeholder tile template: a plain rounded square. The crossword code brings the real one.
#include "platform/ui.h"
#include "scenes/templates.h"

namespace lp {

std::shared_ptr<const Template> MakeTileTemplate(const LPChapterStyle& style) {
    auto t = std::make_shared<Template>();
    t->name = "Tile";
    t->color = style.tile;
    t->build = [c = style.tile](View& root) {
        auto& img = root.addComponent<Image>();
        img.setColor(c);
    };
    return t;
}

}  // namespace lp
