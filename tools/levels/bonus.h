// Bonus words: the further common words a level's wheel spells, which the game counts into
// its bonus jar. Made from the word lists and written into the chapter files as one line per
// level, without touching anything else in them.
#pragma once

#include <string>
#include <vector>

#include "core/level_data.h"
#include "core/level_loader.h"
#include "dictionary.h"

namespace lp::levels {

// The lists bonus words come from: the common sizes (10, 20, 35) of the spelling-neutral,
// American and British lists, so that COLOR and COLOUR both count. Size 50 and up bring
// words players would not try (ETA, AVER, ROUE).
std::vector<std::string> bonusWordLists();

// Every dictionary word the level's wheel spells (each letter at most as often as the wheel
// holds it) that is not a word of the level: shortest first, then in alphabetical order.
std::vector<std::u16string> bonusWordsFor(const LPLevelData& level, const Dictionary& dict);

// Sets the bonus words of every level.
void addBonusWords(std::vector<LPChapterData>& chapters, const Dictionary& dict);

// The chapter file `text` with each level's "bonus" line set to `bonus[level]`: an existing
// one-line "bonus" entry is replaced, otherwise the line goes in just before the level's
// "words". Every other byte stays as it was. The result is checked by reading both back: it
// must differ from `text` in the bonus lists alone. On failure, empty with a message in
// `error`.
std::string withBonusLines(const std::string& text,
                           const std::vector<std::vector<std::u16string>>& bonus,
                           std::string& error);

// One chapter file brought up to date: its levels read as the game reads them (whatever their
// old bonus lists say), each given bonusWordsFor, and written with withBonusLines. `chapter`
// holds the levels with their new lists. On failure, empty with a message in `error`.
std::string updateChapterBonus(const std::string& text, const std::string& file, int chapterNumber,
                               const Dictionary& dict, LPChapterData& chapter, std::string& error);

// Bonus counts per level over a set of chapters, for the tool's report.
struct BonusCounts {
    int levels = 0;
    int min = 0;
    int median = 0;
    int max = 0;
    int total = 0;
    int empty = 0;  // levels without any bonus word
};
BonusCounts countBonus(const std::vector<LPChapterData>& chapters);

}  // namespace lp::levels
