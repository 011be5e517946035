/*
 * Picks a template builder by kind: the tile for a crossword letter, the wheel letter for anything
 * else.
 */
#include "scenes/templates.h"

namespace lp {

TemplateMaker ChapterTemplateMaker() {
    return [](TemplateKind kind, const LPChapterStyle& style) {
        return kind == TemplateKind::CrosswordLetter ? MakeTileTemplate(style)
                                                     : MakeWheelLetterTemplate(style);
    };
}

}  // namespace lp
