/*
 * Sends the shipped chapters through the level pack format and back, then checks that damaged
 * packs are refused. Both tests load the level files, turn the chapters into bytes with
 * WriteLevelPack and store them in a scratch directory through writePack. The first reads the pack
 * step by step and compares it with what the files gave. The second overwrites the same pack for
 * each damaged variant and expects a load error and no chapters.
 */
#include "core/level_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/level_loader.h"
#include "support/scratch_dir.h"

namespace lp {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(LP_SOURCE_DIR) / "assets" / "levels";

// Sizes are asserted before the loops index both sides, or a shorter vector would be read past its
// end. A failed ASSERT returns from this helper, not from the calling test.
void expectSameChapters(const std::vector<LPChapterData>& got,
                        const std::vector<LPChapterData>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t c = 0; c < want.size(); ++c) {
        SCOPED_TRACE("chapter " + std::to_string(c + 1));
        const LPChapterData &a = got[c], &b = want[c];
        EXPECT_EQ(a.chapterName, b.chapterName);
        const LPChapterTheme &ta = a.chapterTheme, &tb = b.chapterTheme;
        EXPECT_EQ(ta.backgroundColor, tb.backgroundColor);
        EXPECT_EQ(ta.buttonColor, tb.buttonColor);
        EXPECT_EQ(ta.letterBoardColor, tb.letterBoardColor);
        EXPECT_EQ(ta.style.tile, tb.style.tile);
        EXPECT_EQ(ta.style.tileLetter, tb.style.tileLetter);
        EXPECT_EQ(ta.style.wheelLetter, tb.style.wheelLetter);
        EXPECT_EQ(ta.style.wheelText, tb.style.wheelText);
        EXPECT_EQ(ta.style.tileTemplate, tb.style.tileTemplate);
        EXPECT_EQ(ta.style.letterTemplate, tb.style.letterTemplate);
        ASSERT_EQ(a.levels.size(), b.levels.size());
        for (std::size_t l = 0; l < a.levels.size(); ++l) {
            SCOPED_TRACE("level " + std::to_string(l + 1));
            const LPLevelData &la = a.levels[l], &lb = b.levels[l];
            EXPECT_EQ(la.gridSize, lb.gridSize);
            EXPECT_EQ(la.spacing, lb.spacing);
            EXPECT_EQ(la.board.columns(), lb.board.columns());
            EXPECT_EQ(la.board.rows(), lb.board.rows());
            EXPECT_TRUE(la.board.squares() == lb.board.squares());
            EXPECT_EQ(la.bonus, lb.bonus);
            ASSERT_EQ(la.words.size(), lb.words.size());
            for (std::size_t w = 0; w < la.words.size(); ++w) {
                EXPECT_EQ(la.words[w].word, lb.words[w].word);
                EXPECT_EQ(la.words[w].coordinates, lb.words[w].coordinates);
            }
        }
    }
}

class LevelPackTest : public ::testing::Test {
  protected:
    void writePack(const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before a loader opens the file. Opening truncates, so a shorter pack keeps no tail of
        // the previous one, and binary mode leaves newline bytes untranslated.
        std::ofstream(dir / kLevelPackFile, std::ios::binary) << bytes;
    }
    testing::ScratchDir scratch{"lp-pack"};
    // Must stay declared after scratch: members initialise in declaration order, and this one
    // calls scratch.path().
    fs::path dir = scratch.path();
};

// The browser reads the shipped chapters from a pack: what it gets is what the level files
// give, field for field, a chapter per step as from the files.
TEST_F(LevelPackTest, TheShippedChaptersReadBackAsTheLevelFilesGiveThem) {
    const ChapterLoad files = LoadChapters(kShipped);
    ASSERT_TRUE(files) << files.error->describe();
    writePack(WriteLevelPack(files.chapters));

    ChapterLoader loader(dir);
    std::size_t steps = 0;
    // finish() is called once done() holds. The count shows that the pack takes one step per
    // chapter, with no extra step for opening it.
    for (; !loader.done(); ++steps) loader.readNext();
    EXPECT_EQ(steps, files.chapters.size());
    const ChapterLoad packed = loader.finish();
    ASSERT_TRUE(packed) << packed.error->describe();
    expectSameChapters(packed.chapters, files.chapters);
}

// A pack that is not as the writer made it is a load problem of levels.pack, never a board
// that reaches outside itself.
TEST_F(LevelPackTest, ADamagedPackIsAProblemOfTheFile) {
    const ChapterLoad files = LoadChapters(kShipped);
    ASSERT_TRUE(files) << files.error->describe();
    const std::string good = WriteLevelPack(files.chapters);
    // Chapters that the loader would never let through, packed with a right checksum.
    const auto packedWith = [&](const std::function<void(std::vector<LPChapterData>&)>& spoil) {
        // Each call spoils its own copy, so damage does not carry over into the next case and
        // files.chapters stays as loaded.
        std::vector<LPChapterData> chapters = files.chapters;
        spoil(chapters);
        return WriteLevelPack(chapters);
    };
    const LPLevelData& first = files.chapters[0].levels[0];
    // Scans column by column for the first square without content. A full board gives {-1, -1},
    // which the ASSERT below turns into a failure.
    const LPCell empty = [&] {
        for (int x = 0; x < first.board.columns(); ++x)
            for (int y = 0; y < first.board.rows(); ++y)
                if (!first.board.board(x, y)) return LPCell{x, y};
        return LPCell{-1, -1};
    }();
    ASSERT_GE(empty.column, 0) << "the first level has no empty square";
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::string flipped = good;
    // XOR with 0x20 flips one bit, so the byte changes whatever it held, while the length stays
    // the same.
    flipped[flipped.size() / 2] ^= 0x20;
    std::string otherVersion = good;
    // Offset 8 is the first byte after the eight-byte magic.
    otherVersion[8] = 9;
    // The packedWith cases carry a matching checksum, so it is the reading of the chapter that has
    // to refuse them. Messages count chapters from 1: c[1] is chapter 2. The indices need at least
    // four shipped chapters, and a third level with two words in the second.
    const Case cases[] = {
        {"empty", "", "is not a level pack"},
        {"other magic", "LPLEVELX" + good.substr(8), "is not a level pack"},
        {"other version", otherVersion, "another version (9)"},
        {"cut in the header", good.substr(0, 20), "is not a level pack"},
        {"cut in the middle", good.substr(0, good.size() / 2), "does not match"},
        {"one byte short", good.substr(0, good.size() - 1), "does not match"},
        {"a byte changed", flipped, "does not match"},
        {"a word off the board", packedWith([](auto& c) {
             // One past the last column: a grid 5 wide has columns 0 to 4, so column 5 is outside.
             c[0].levels[0].words[0].coordinates[0] = {c[0].levels[0].gridSize.column, 0};
         }),
         "chapter 1 does not read"},
        {"a word over an empty square",
         packedWith([&](auto& c) { c[0].levels[0].words[0].coordinates[0] = empty; }),
         "chapter 1 does not read"},
        {"a word with a cell too few",
         packedWith([](auto& c) { c[1].levels[2].words[1].coordinates.pop_back(); }),
         "chapter 2 does not read"},
        {"a grid wider than a board may be", packedWith([](auto& c) {
             c[0].levels[0].gridSize.column = level_limits::kMaxBoardSide + 1;
         }),
         "chapter 1 does not read"},
        {"a level without words", packedWith([](auto& c) { c.back().levels.back().words.clear(); }),
         "does not read"},
        {"a chapter without levels", packedWith([](auto& c) { c[3].levels.clear(); }),
         "chapter 4 does not read"},
        {"no chapters", WriteLevelPack({}), "holds 0 chapters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePack(c.bytes);
        const ChapterLoad load = LoadChapters(dir);
        ASSERT_FALSE(load);
        // No partial result: with chapter 4 spoiled, the three chapters before it are not handed
        // out either.
        EXPECT_TRUE(load.chapters.empty());
        EXPECT_EQ(load.error->file, kLevelPackFile);
        EXPECT_NE(load.error->message.find(c.says), std::string::npos) << load.error->describe();
    }
}

}  // namespace
}  // namespace lp
