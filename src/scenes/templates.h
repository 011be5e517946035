#pragma once
// The chapter templates: a crossword tile and a wheel letter, built from a chapter's style.

#include <memory>

#include "core/level_data.h"
#include "core/level_loader.h"
#include "platform/runtime.h"

namespace lp {

std::shared_ptr<const Template> MakeTileTemplate(const LPChapterStyle& style);
std::shared_ptr<const Template> MakeWheelLetterTemplate(const LPChapterStyle& style);

// The loader's maker: dispatches on the kind.
TemplateMaker ChapterTemplateMaker();

}  // namespace lp
