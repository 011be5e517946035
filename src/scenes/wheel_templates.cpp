// Placeholder wheel-letter template: a plain circle. The wheel code brings the real one.
#include "platform/ui.h"
#include "scenes/templates.h"

namespace lp {

std::shared_ptr<const Template> MakeWheelLetterTemplate(const LPChapterStyle& style) {
    auto t = std::make_shared<Template>();
    t->name = "Letter";
    t->color = style.wheelLetter;
    t->build = [c = style.wheelLetter](View& root) {
        auto& img = root.addComponent<Image>();
        img.setColor(c);
    };
    return t;
}

}  // namespace lp
