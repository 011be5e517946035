// Case-folded comparison of typed characters with the wheel's letters.

#include "core/text.h"

#include <gtest/gtest.h>

namespace lp {
namespace {

TEST(SameFolded, MatchesCaseAcrossScriptsAndNothingElse) {
    const struct {
        const char* typed;
        const char* letter;
        bool same;
    } cases[] = {
        {"a", "A", true},
        {"A", "A", true},
        {"\xC3\xA9", "\xC3\x89", true},   // é, É
        {"\xC3\xBF", "\xC5\xB8", true},   // ÿ, Ÿ
        {"\xC5\x82", "\xC5\x81", true},   // ł, Ł (an odd-based pair)
        {"\xC4\x9F", "\xC4\x9E", true},   // ğ, Ğ (an even-based pair)
        {"\xCE\xBB", "\xCE\x9B", true},   // λ, Λ
        {"\xD0\xB6", "\xD0\x96", true},   // ж, Ж
        {"\xD1\x91", "\xD0\x81", true},   // ё, Ё
        {"\xC3\xB7", "\xC3\x97", false},  // ÷ and × are not a pair
        {"a", "B", false},
        {"a", "\xC3\x81", false},  // a is not Á
        {"[", "{", false},         // ASCII punctuation is its own fold
        {"a", "aa", false},
        {"\xFF", "\xFF", false},  // not UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameFolded(c.typed, c.letter), c.same) << c.typed << " / " << c.letter;
        EXPECT_EQ(SameFolded(c.letter, c.typed), c.same) << c.letter << " / " << c.typed;
    }
}

}  // namespace
}  // namespace lp
