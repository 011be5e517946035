/*
 * Parses small in-memory texts of word meanings and looks words up, to show that a broken or
 * overlong line costs only itself while an oversized text yields no entries.
 */
#include "core/word_meanings.h"

#include <gtest/gtest.h>

#include <string>

namespace lp {
namespace {

TEST(WordMeanings, ReadsEachLineAndSkipsTheBrokenOnes) {
    // Fields are split by tabs: the word, its base form (may be empty), then pairs of a
    // part-of-speech letter and a gloss. ACHE, ACED and LAST survive, hence the size of 3.
    const WordMeanings m = WordMeanings::Parse(
        "# a comment line\n"
        "ACHE\t\tv\tfeel physical pain\tn\ta dull persistent pain\n"
        "ACED\tace\tv\tsucceed at easily\r\n"
        "BAD\t\tx\tno such part of speech\n"
        "ODD\t\tn\n"
        "lower\t\tn\tnot upper case\n"
        "EMPTY\t\tn\t\n"
        "\n"
        "LAST\t\ta\tcoming after all others");  // no final line break
    EXPECT_EQ(m.size(), 3u);
    const WordMeaning* ache = m.Find("ACHE");
    ASSERT_NE(ache, nullptr);
    EXPECT_EQ(ache->base, "");
    ASSERT_EQ(ache->senses.size(), 2u);
    EXPECT_EQ(ache->senses[1].pos, 'n');
    EXPECT_EQ(ache->senses[1].gloss, "a dull persistent pain");
    ASSERT_NE(m.Find("ACED"), nullptr);
    EXPECT_EQ(m.Find("ACED")->base, "ace");
    EXPECT_EQ(m.Find("ACED")->senses[0].gloss, "succeed at easily");  // no stray \r
    EXPECT_NE(m.Find("LAST"), nullptr);
    // "ace" is the base of ACED, not an entry of its own.
    for (const char* none : {"BAD", "ODD", "lower", "EMPTY", "ace", ""})
        EXPECT_EQ(m.Find(none), nullptr) << none;
    EXPECT_STREQ(WordMeaning::PartOfSpeech('a'), "adjective");
    EXPECT_STREQ(WordMeaning::PartOfSpeech('r'), "adverb");
}

TEST(WordMeanings, LimitsAreCheckedBeforeTheWork) {
    // The gloss alone fills kMaxLineBytes, so the eight bytes before it push the line over the
    // limit.
    const std::string longLine =
        "LONG\t\tn\t" + std::string(WordMeanings::kMaxLineBytes, 'x') + "\nOK\t\tn\tfine\n";
    const WordMeanings m = WordMeanings::Parse(longLine);
    EXPECT_EQ(m.Find("LONG"), nullptr);
    EXPECT_NE(m.Find("OK"), nullptr);
    std::string huge(WordMeanings::kMaxFileBytes + 1, '#');
    EXPECT_EQ(WordMeanings::Parse(huge).size(), 0u);
}

}  // namespace
}  // namespace lp
