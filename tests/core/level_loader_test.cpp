/*
 * Checks how chapter files and level pools are read, checked and turned into records, largely by
 * writing small files into a scratch directory and loading them. An index names the chapter files;
 * LoadChapters returns the chapters or the first problem, ChapterLoader does the same a chapter at
 * a time, and ValidateLevels goes on past the first problem. The big table of faults needs no
 * files: it breaks a good chapter in one way and expects ParseChapter to report that fault first,
 * with its place. LevelPool reads its file once, when its levels are first asked for, and shares
 * the result among copies.
 */
#include "core/level_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/runtime.h"
#include "support/scratch_dir.h"

namespace lp {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kSamples = fs::path(LP_SOURCE_DIR) / "assets" / "levels";

// Returns the bytes of the whole file. A file that cannot be opened gives an empty string and no
// error, so it is the JSON parser after it that complains.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the text is written out before the next line reads the file.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Gives each test a scratch directory of its own, which the test fills with an index and chapters
// before it loads anything.
class LevelDirTest : public ::testing::Test {
  protected:
    // Copies the samples so that a test can overwrite one without touching the repository.
    // copy_file throws when the target exists, so this can run once per directory unless the
    // directory is emptied in between.
    void useSamples() {
        fs::copy_file(kSamples / "sample-basic.json", dir / "sample-basic.json");
        fs::copy_file(kSamples / "sample-second.json", dir / "sample-second.json");
        writeFile(dir / "index.json",
                  R"({"chapters": ["sample-basic.json", "sample-second.json"]})");
    }
    testing::ScratchDir scratch{"lp-levels"};
    // Must stay below scratch, because members are initialised in order of declaration and this
    // one takes its path.
    fs::path dir = scratch.path();
};

TEST_F(LevelDirTest, LoadsTheSampleChaptersIntoRecords) {
    useSamples();
    // Keeps each call of the maker in order, to check afterwards how often it ran, for which kind
    // and with which template name.
    std::vector<std::pair<TemplateKind, std::string>> made;
    // Captures the list above by reference, so the list has to outlive the load.
    const TemplateMaker maker = [&](TemplateKind kind, const LPChapterStyle& style) {
        // A crossword letter is made from the chapter's tile template and the other kind from its
        // letter template, so a mix-up of the two shows as "round" where "rounded" belongs.
        made.push_back({kind, kind == TemplateKind::CrosswordLetter ? style.tileTemplate
                                                                    : style.letterTemplate});
        return std::make_shared<const Template>(Template{style.tileTemplate});
    };
    const ChapterLoad load = LoadChapters(dir, maker);
    // Ends the test here on failure, as the checks below index into the chapters. The description
    // is built just in that case, when there is an error to describe.
    ASSERT_TRUE(load) << load.error->describe();
    ASSERT_EQ(load.chapters.size(), 2u);

    const LPChapterData& first = load.chapters[0];
    EXPECT_EQ(first.chapterName, "Sample Morning");
    ASSERT_EQ(first.levels.size(), 3u);
    const LPChapterTheme& theme = first.chapterTheme;
    EXPECT_EQ(theme.backgroundColor, Color::hex(0x1E3A5FFF));
    EXPECT_EQ(theme.buttonColor, Color::hex(0xF2A541FF));
    EXPECT_EQ(theme.letterBoardColor, Color::hex(0xFFFFFF33));
    EXPECT_EQ(theme.style.tileLetter, Color::hex(0x1E3A5FFF));
    EXPECT_EQ(theme.style.tileTemplate, "rounded");
    EXPECT_EQ(theme.style.letterTemplate, "round");
    ASSERT_TRUE(theme.crosswordLetter && theme.letterBoardLetter);
    EXPECT_EQ(made.size(), 4u);  // two per chapter
    EXPECT_EQ(made[0],
              (std::pair<TemplateKind, std::string>{TemplateKind::CrosswordLetter, "rounded"}));
    EXPECT_EQ(load.chapters[1].chapterTheme.style.wheelLetter, Color::hex(0xE85D75FF));

    const LPLevelData& level = first.levels[0];
    EXPECT_EQ(level.gridSize, LPCell(5, 4));
    EXPECT_EQ(level.spacing, Vec3(12, 12, 0));
    ASSERT_EQ(level.words.size(), 2u);
    EXPECT_EQ(level.words[1].word, u"TEEN");
    EXPECT_EQ(level.words[1].coordinates.back(), LPCell(2, 3));
    ASSERT_TRUE(level.board.board(2, 3));
    EXPECT_EQ(level.board.board(2, 3)->letter, u"N");
    EXPECT_EQ(level.board.board(2, 3)->feature, LPCubeFeature::Coin);
    EXPECT_EQ(level.board.board(0, 0)->feature, LPCubeFeature::None);
    EXPECT_FALSE(level.board.board(4, 0));
    // The board counts rows from the top and DataForCell from the bottom: with 4 rows, crossword
    // (2, 0) is board (2, 3), the coin square checked above.
    EXPECT_EQ(level.DataForCell({2, 0})->feature, LPCubeFeature::Coin);  // the same square
    // Bonus words: exact, in the file's order; a level without the key has none.
    EXPECT_EQ(level.bonus.front(), u"ATE");
    EXPECT_TRUE(level.IsBonusWord(u"NET"));
    EXPECT_FALSE(level.IsBonusWord(u"net"));
    EXPECT_FALSE(level.IsBonusWord(u"ANT")) << "a level word is not a bonus word";

    // Letters beyond A-Z are single 16-bit units.
    const LPLevelData& cyrillic = first.levels[1];
    EXPECT_EQ(cyrillic.board.board(3, 0)->letter, Utf16("А"));
    EXPECT_EQ(LPLevelData::UnscrambledLetters(cyrillic.words), Utf16("ДОМА"));
    EXPECT_EQ(load.chapters[1].levels[0].words[0].word, Utf16("ÖLE"));
}

TEST_F(LevelDirTest, WithoutATemplateMakerTheTemplatesStayNull) {
    useSamples();
    const ChapterLoad load = LoadChapters(dir);
    // The maker is optional, and leaving it out is no problem to report: the load succeeds all the
    // same.
    ASSERT_TRUE(load);
    EXPECT_EQ(load.chapters[0].chapterTheme.crosswordLetter, nullptr);
    EXPECT_EQ(load.chapters[0].chapterTheme.letterBoardLetter, nullptr);
}

// The browser reads the chapters a step at a time: the same records, the same first problem.
TEST_F(LevelDirTest, AChapterAtATimeGivesWhatOneLoadGives) {
    useSamples();
    ChapterLoader loader(dir);
    int steps = 0;
    // Asks done() before each step, so readNext is not called once the chapters have run out.
    for (; !loader.done(); ++steps) loader.readNext();
    // Two chapters take two steps, so reading the index does not count as a step of its own.
    EXPECT_EQ(steps, 2);
    const ChapterLoad stepped = loader.finish();
    const ChapterLoad whole = LoadChapters(dir);
    ASSERT_TRUE(stepped && whole);
    // The sizes are asserted before each loop, because the loops index both results with one
    // counter and would run past the shorter one.
    ASSERT_EQ(stepped.chapters.size(), whole.chapters.size());
    for (std::size_t c = 0; c < whole.chapters.size(); ++c) {
        const LPChapterData &a = stepped.chapters[c], &b = whole.chapters[c];
        EXPECT_EQ(a.chapterName, b.chapterName);
        ASSERT_EQ(a.levels.size(), b.levels.size());
        for (std::size_t l = 0; l < a.levels.size(); ++l) {
            // The squares are one flat list, so a 5 by 4 and a 4 by 5 board could hold the same
            // list. Equal columns together with equal squares settle the shape.
            EXPECT_EQ(a.levels[l].board.columns(), b.levels[l].board.columns());
            EXPECT_TRUE(a.levels[l].board.squares() == b.levels[l].board.squares());
            EXPECT_EQ(a.levels[l].bonus, b.levels[l].bonus);
            ASSERT_EQ(a.levels[l].words.size(), b.levels[l].words.size());
            for (std::size_t w = 0; w < a.levels[l].words.size(); ++w)
                EXPECT_EQ(a.levels[l].words[w].word, b.levels[l].words[w].word);
        }
    }

    // A broken second chapter ends the reading there, with the problem one load reports.
    writeFile(dir / "sample-second.json", "{\"name\": ");
    ChapterLoader broken(dir);
    broken.readNext();
    // The first chapter is still good, so there is more to read. The next step meets the broken
    // file and ends the reading.
    EXPECT_FALSE(broken.done());
    broken.readNext();
    // done() says that there is nothing more to read, not that the reading went well; that shows
    // when finish() hands over the result.
    EXPECT_TRUE(broken.done());
    const ChapterLoad failed = broken.finish();
    ASSERT_FALSE(failed);
    // The first chapter was read without a problem and is dropped all the same: a load gives all
    // its chapters or none.
    EXPECT_TRUE(failed.chapters.empty());
    // The directory is loaded again in one go, so the two descriptions come from the same broken
    // file.
    EXPECT_EQ(failed.error->describe(), LoadChapters(dir).error->describe());
    EXPECT_EQ(failed.error->file, "sample-second.json");
}

TEST_F(LevelDirTest, TheRepositoryIndexIsWellFormed) {
    // The shipped index may list no chapters until the generated levels are in; when it
    // lists some, they must all be valid.
    const json index = json::parse(readFile(kSamples / "index.json"));
    ASSERT_TRUE(index.at("chapters").is_array());
    // LoadChapters refuses an empty list, as the cases below show, so an index without chapters
    // must not be sent through the full check here.
    if (!index["chapters"].empty()) {
        // Each problem is a failure of its own, so one run lists them all.
        for (const LevelProblem& p : ValidateLevels(kSamples)) ADD_FAILURE() << p.describe();
    }
}

TEST_F(LevelDirTest, IndexProblemsNameTheIndexFile) {
    // Each case prepares the directory, then names the file to be blamed and a part of the
    // message. The message is searched for that part, so the rest of its wording may change.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"no index", [] {}, "index.json", "cannot be opened"},
        {"bad JSON", [&] { writeFile(dir / "index.json", "{\"chapters\": [}"); }, "index.json",
         "is not well-formed JSON: parse error"},
        {"no list", [&] { writeFile(dir / "index.json", "{\"levels\": []}"); }, "index.json",
         "needs a \"chapters\" list"},
        {"empty list", [&] { writeFile(dir / "index.json", "{\"chapters\": []}"); }, "index.json",
         "lists no chapters"},
        {"path outside the directory",
         [&] { writeFile(dir / "index.json", R"({"chapters": ["../secret.json"]})"); },
         "index.json", "is not a file name in the level directory"},
        {"listed twice",
         [&] {
             // Brings in the sample files, so that the double entry is the one thing wrong.
             useSamples();
             writeFile(dir / "index.json",
                       R"({"chapters": ["sample-basic.json", "sample-basic.json"]})");
         },
         "index.json", "\"sample-basic.json\" is listed twice"},
        {"missing chapter file",
         [&] { writeFile(dir / "index.json", R"({"chapters": ["chapter-07.json"]})"); },
         "chapter-07.json", "cannot be opened"},
        {"chapter file that is a directory",
         [&] {
             // Something of that name exists but is not a regular file, which gets a message of
             // its own instead of "cannot be opened".
             fs::create_directories(dir / "chapter-07.json");
             writeFile(dir / "index.json", R"({"chapters": ["chapter-07.json"]})");
         },
         "chapter-07.json", "is not a file"},
        {"index that is a directory", [&] { fs::create_directories(dir / "index.json"); },
         "index.json", "is not a file"},
        {"too many chapters",
         [&] {
             // One name over the limit of 99. None of these files exists, yet the count is what is
             // reported, so it has to be checked before a chapter is opened.
             json list = json::array();
             for (int i = 1; i <= 100; ++i) list.push_back("c" + std::to_string(i) + ".json");
             writeFile(dir / "index.json", json{{"chapters", list}}.dump());
         },
         "index.json", "\"chapters\" lists 100 files, at most 99"},
    };
    for (const Case& c : cases) {
        // The cases share one scratch directory. Each starts from an empty one, since a file left
        // by the case before could hide the fault or add another.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.arrange();
        const ChapterLoad load = LoadChapters(dir);
        ASSERT_FALSE(load) << c.what;
        EXPECT_TRUE(load.chapters.empty());
        EXPECT_EQ(load.error->file, c.file) << c.what;
        EXPECT_NE(load.error->message.find(c.message), std::string::npos)
            << c.what << ": " << load.error->describe();
        // Validation is a second way into the same checks, so it must not come back empty where
        // loading fails.
        EXPECT_FALSE(ValidateLevels(dir).empty()) << c.what;
    }
}

// A valid one-level chapter; each case below breaks one thing.
json validChapter() {
    // Parsed anew on each call, so a case can change its copy without affecting the others. The
    // wheel comes from TEEN and the A of ANT, and the coin lies on the N at the bottom of TEEN.
    return json::parse(R"({
      "name": "Fixture",
      "theme": {"background": "#000000FF", "button": "#111111FF", "letterBoard": "#222222FF",
                "tile": "#333333FF", "tileLetter": "#444444FF", "wheelLetter": "#555555FF",
                "wheelText": "#666666FF"},
      "templates": {"tile": "rounded", "letter": "round"},
      "levels": [{
        "grid": [5, 4], "spacing": [12, 12, 0],
        "board": ["ANT..", "..E..", "..E..", "..N.."],
        "coins": [[2, 3]],
        "words": [{"word": "ANT", "cells": [[0, 0], [1, 0], [2, 0]]},
                  {"word": "TEEN", "cells": [[2, 0], [2, 1], [2, 2], [2, 3]]}]
      }]
    })");
}

TEST(ChapterValidationTest, EachFaultIsReportedWithItsPlace) {
    // A case sets either breakIt or raw, and the loop below takes raw when it is there. Raw text
    // serves for files that are cut short, badly encoded or not an object at all, which no change
    // to a parsed chapter could produce.
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;  // applied to a valid chapter
        const char* raw;                     // or the whole file text
        int level;                           // 1-based, 0 for the chapter
        const char* message;
    };
    // Returns a reference into the chapter, so that the cases change it in place. Without the
    // written return type the lambda would return a copy, and the changes would be lost.
    auto lvl = [](json& c) -> json& { return c["levels"][0]; };
    // Just the first problem of each case is compared, so a change may cause others behind it.
    // Large numbers are there to catch narrowing: 4294967301 is 2 to the power of 32 plus 5, and
    // cut to 32 bits it would pass as the 5 columns that the board really has.
    const Case cases[] = {
        {"cut short", nullptr, R"({"name": "X", "levels": [)", 0, "not well-formed JSON"},
        {"not an object", nullptr, "[1, 2]", 0, "is not a chapter object"},
        {"bad UTF-8", nullptr, "{\"name\": \"\xC3(\"}", 0, "not well-formed JSON"},
        {"no name", [](json& c) { c.erase("name"); }, nullptr, 0, "has no chapter \"name\""},
        {"bad colour", [](json& c) { c["theme"]["tile"] = "#12345"; }, nullptr, 0,
         "theme colour \"tile\" is \"#12345\""},
        {"colour not hex", [](json& c) { c["theme"]["button"] = "#GG0000FF"; }, nullptr, 0,
         "theme colour \"button\""},
        {"missing colour", [](json& c) { c["theme"].erase("wheelText"); }, nullptr, 0,
         "theme has no \"wheelText\" colour"},
        {"no templates", [](json& c) { c.erase("templates"); }, nullptr, 0,
         "no \"templates\" object"},
        {"no levels", [](json& c) { c["levels"] = json::array(); }, nullptr, 0, "has no levels"},
        {"grid not two numbers", [&](json& c) { lvl(c)["grid"] = {5}; }, nullptr, 1,
         "\"grid\" must be [columns, rows]"},
        {"grid zero",
         [&](json& c) {
             lvl(c)["grid"] = {0, 4};
         },
         nullptr, 1, "\"grid\" columns is 0, must be a whole number from 1 to 16"},
        {"board beyond the largest",
         [&](json& c) {
             // Both sides are too large, and the columns are checked before the rows.
             lvl(c)["grid"] = {200, 200};
         },
         nullptr, 1, "\"grid\" columns is 200, must be a whole number from 1 to 16"},
        {"grid rows beyond 32 bits, printed as written",
         [&](json& c) { lvl(c)["grid"] = json::parse("[5, 99999999999]"); }, nullptr, 1,
         "\"grid\" rows is 99999999999, must be"},
        {"grid wrapping to a small number",
         [&](json& c) { lvl(c)["grid"] = json::parse("[4294967301, 4]"); }, nullptr, 1,
         "\"grid\" columns is 4294967301, must be"},
        {"grid not whole", [&](json& c) { lvl(c)["grid"] = json::parse("[1e30, 4]"); }, nullptr, 1,
         "\"grid\" columns is 1e+30, must be a whole number"},
        {"spacing",
         [&](json& c) {
             // The z value is left out, and a missing number is not filled in with a default.
             lvl(c)["spacing"] = {12, 12};
         },
         nullptr, 1, "\"spacing\" must be three numbers"},
        {"spacing not a number",
         [&](json& c) {
             lvl(c)["spacing"] = {12, "x", 0};
         },
         nullptr, 1, "\"spacing\" y is \"x\", must be a number from 0 to 50"},
        {"negative spacing",
         [&](json& c) {
             // 0 is the smallest spacing allowed, so a negative one is refused and not raised to
             // 0.
             lvl(c)["spacing"] = {-4, 12, 0};
         },
         nullptr, 1, "\"spacing\" x is -4, must be a number from 0 to 50"},
        {"spacing beyond a float",
         [&](json& c) { lvl(c)["spacing"] = json::parse("[12, 12, 1e300]"); }, nullptr, 1,
         "\"spacing\" z is 1e+300, must be"},
        {"too many levels",
         [&](json& c) {
             // Copied before the list is emptied. A reference to the level would dangle once the
             // next line replaces the list.
             const json one = lvl(c);
             c["levels"] = json::array();
             // The number of levels is a fault of the chapter, so the case expects level 0 even
             // though each level on its own is good.
             for (int i = 0; i < 10000; ++i) c["levels"].push_back(one);
         },
         nullptr, 0, "\"levels\" lists 10000 levels, at most 200"},
        {"too few rows", [&](json& c) { lvl(c)["board"].erase(3); }, nullptr, 1,
         "board has 3 rows, grid says 4"},
        {"short row", [&](json& c) { lvl(c)["board"][1] = "..E."; }, nullptr, 1,
         "board row 2 \"..E.\" has 4 characters, grid says 5"},
        {"huge grid, short row",
         [&](json& c) {
             // The row has 2 characters against two thousand million columns. The grid's own
             // limits must be what is reported, before rows are compared with it or anything is
             // sized by it.
             lvl(c)["grid"] = {2000000000, 1};
             lvl(c)["board"] = {"AB"};
         },
         nullptr, 1, "\"grid\" columns is 2000000000, must be"},
        {"row outside the plane", [&](json& c) { lvl(c)["board"][1] = "..E.\xF0\x9F\x98\x80"; },
         nullptr, 1, "board row 2 has a character outside the Basic Multilingual Plane"},
        {"coin off the board",
         [&](json& c) {
             // Columns run from 0 to 4, so 5 is the first one beyond the board.
             lvl(c)["coins"] = {{5, 0}};
         },
         nullptr, 1, "coin 1 [5, 0] is off the board"},
        {"coin far off the board",
         [&](json& c) { lvl(c)["coins"] = json::parse("[[99999999999, 0]]"); }, nullptr, 1,
         "coin 1 [99999999999, 0] is off the board"},
        {"coin twice",
         [&](json& c) {
             // The square holds a tile and may have a coin, so the repeat is all that is wrong.
             // The message counts coins from 1 and blames the second.
             lvl(c)["coins"] = {{2, 3}, {2, 3}};
         },
         nullptr, 1, "coin 2 [2, 3] is listed twice"},
        {"coin on no tile",
         [&](json& c) {
             // The cell is inside the grid, but the first row is "ANT..", so column 4 has no tile
             // to carry the coin.
             lvl(c)["coins"] = {{4, 0}};
         },
         nullptr, 1, "coin 1 [4, 0] lies on a square without a tile"},
        {"no words", [&](json& c) { lvl(c)["words"] = json::array(); }, nullptr, 1,
         "has no \"words\""},
        {"cell count", [&](json& c) { lvl(c)["words"][0]["cells"].erase(2); }, nullptr, 1,
         "word 1 \"ANT\" has 3 letters but 2 cells"},
        {"cell not a pair",
         [&](json& c) {
             // Cells must have exactly two numbers; a third is refused, not ignored.
             lvl(c)["words"][0]["cells"][1] = {1, 0, 0};
         },
         nullptr, 1, "word 1 \"ANT\" cell 2 is not a [column, row] cell"},
        {"cell off the board",
         [&](json& c) {
             // Rows run from 0 to 3, so this is one below the last. The message counts words and
             // letters from 1 but prints the cell as the file has it, counted from 0.
             lvl(c)["words"][1]["cells"][3] = {2, 4};
         },
         nullptr, 1, "word 2 \"TEEN\" letter 4 [2, 4] is off the 5 x 4 board"},
        {"negative cell",
         [&](json& c) {
             // A negative cell gets the same message as one beyond the far edge, so both ends of
             // the range are checked before the board is read at that cell.
             lvl(c)["words"][0]["cells"][0] = {-1, 0};
         },
         nullptr, 1, "word 1 \"ANT\" letter 1 [-1, 0] is off the 5 x 4 board"},
        {"letter mismatch", [&](json& c) { lvl(c)["board"][2] = "..A.."; }, nullptr, 1,
         "word 2 \"TEEN\" letter 3 \"E\" at [2, 2] does not match the board's \"A\""},
        {"case matters", [&](json& c) { lvl(c)["words"][0]["word"] = "AnT"; }, nullptr, 1,
         "letter 2 \"n\" at [1, 0] does not match the board's \"N\""},
        {"word over an empty square", [&](json& c) { lvl(c)["board"][0] = "AN..."; }, nullptr, 1,
         "letter 3 \"T\" at [2, 0] lies on a square without a tile"},
        {"repeated word", [&](json& c) { lvl(c)["words"].push_back(lvl(c)["words"][0]); }, nullptr,
         1, "word \"ANT\" is listed twice (words 1 and 3)"},
        {"unspellable",
         [&](json& c) {
             // BALLOT is the longest word and already has T, O and L, so TOOL adds nothing to the
             // wheel. That leaves one O where TOOL needs two.
             lvl(c) = json::parse(R"({"grid": [6, 4], "spacing": [0, 0, 0],
               "board": ["BALLOT", ".....O", ".....O", ".....L"],
               "words": [{"word": "BALLOT", "cells": [[0,0],[1,0],[2,0],[3,0],[4,0],[5,0]]},
                         {"word": "TOOL", "cells": [[5,0],[5,1],[5,2],[5,3]]}]})");
         },
         nullptr, 1,
         "word \"TOOL\" cannot be spelled from the wheel letters \"BALLOT\": it needs 2 x \"O\", "
         "the wheel has 1"},
        {"one-letter word",
         [&](json& c) {
             lvl(c) = json::parse(R"({"grid": [1, 1], "spacing": [0, 0, 0], "board": ["A"],
               "words": [{"word": "A", "cells": [[0, 0]]}]})");
         },
         nullptr, 1, "word 1 \"A\" has 1 letters, must be from 3 to 16"},
        {"two-letter word",
         [&](json& c) {
             // The cells are shortened along with the word, so the length is the first thing
             // wrong. The forty-letter case below keeps its three cells, and so also shows that
             // the length is checked before the number of cells.
             lvl(c)["words"][0] = json::parse(R"({"word": "AN", "cells": [[0, 0], [1, 0]]})");
         },
         nullptr, 1, "word 1 \"AN\" has 2 letters, must be from 3 to 16"},
        {"forty-letter word", [&](json& c) { lvl(c)["words"][0]["word"] = std::string(40, 'A'); },
         nullptr, 1, "has 40 letters, must be from 3 to 16"},
        {"wheel too large",
         [&](json& c) {
             // The first word fills the wheel with 16 letters, and AQR adds Q and R but not the A
             // again, which makes 18. Each word keeps to the limit of 16 by itself; it is the
             // wheel that grows too large.
             lvl(c) = json::parse(R"({"grid": [16, 16], "spacing": [0, 0, 0],
               "board": ["ABCDEFGHIJKLMNOP", "Q...............", "R...............",
                         "................", "................", "................",
                         "................", "................", "................",
                         "................", "................", "................",
                         "................", "................", "................",
                         "................"],
               "words": [{"word": "ABCDEFGHIJKLMNOP", "cells": [[0,0],[1,0],[2,0],[3,0],[4,0],
                          [5,0],[6,0],[7,0],[8,0],[9,0],[10,0],[11,0],[12,0],[13,0],[14,0],[15,0]]},
                         {"word": "AQR", "cells": [[0,0],[0,1],[0,2]]}]})");
         },
         nullptr, 1, "the wheel would have 18 letters"},
        {"tile in no word", [&](json& c) { lvl(c)["board"][3] = "..N.X"; }, nullptr, 1,
         "tile [4, 3] \"X\" belongs to no word"},
        {"bent word",
         [&](json& c) {
             // The cells go right from A to N and then down to T. Each touches the next, so
             // checking neighbours alone would let this word through.
             lvl(c) = json::parse(R"({"grid": [2, 2], "spacing": [0, 0, 0], "board": ["AN", ".T"],
               "words": [{"word": "ANT", "cells": [[0, 0], [1, 0], [1, 1]]}]})");
         },
         nullptr, 1, "word \"ANT\" does not run straight across or down"},
        {"words side by side",
         [&](json& c) {
             // Both words are straight and match the board, but the A and the T below it stand
             // next to each other without a word that runs down through them.
             lvl(c) = json::parse(R"({"grid": [3, 2], "spacing": [0, 0, 0], "board": ["ANT", "TAN"],
               "words": [{"word": "ANT", "cells": [[0, 0], [1, 0], [2, 0]]},
                         {"word": "TAN", "cells": [[0, 1], [1, 1], [2, 1]]}]})");
         },
         nullptr, 1, "tiles [0, 0] and [0, 1] touch without being letters of one word"},
        {"words along one line",
         [&](json& c) {
             // Words share a square properly where one runs across and the other down. Here both
             // run across from the same cell, so they share three squares.
             lvl(c) = json::parse(R"({"grid": [4, 1], "spacing": [0, 0, 0], "board": ["ANTS"],
               "words": [{"word": "ANTS", "cells": [[0, 0], [1, 0], [2, 0], [3, 0]]},
                         {"word": "ANT", "cells": [[0, 0], [1, 0], [2, 0]]}]})");
         },
         nullptr, 1, "words \"ANTS\" and \"ANT\" overlap at [0, 0]"},
        {"apart",
         [&](json& c) {
             // The gap at column 3 means that no tiles touch, so the words break no rule about
             // neighbours. What is wrong is that the two have no square in common.
             lvl(c) = json::parse(R"({"grid": [7, 1], "spacing": [0, 0, 0], "board": ["ANT.EAT"],
               "words": [{"word": "ANT", "cells": [[0, 0], [1, 0], [2, 0]]},
                         {"word": "EAT", "cells": [[4, 0], [5, 0], [6, 0]]}]})");
         },
         nullptr, 1, "word \"ANT\" crosses no other word"},
        // The wheel of the fixture is A, E, E, N, T.
        {"bonus not a list", [&](json& c) { lvl(c)["bonus"] = 5; }, nullptr, 1,
         "\"bonus\" must be a list of at most 500 words"},
        {"bonus not a string",
         [&](json& c) {
             lvl(c)["bonus"] = {"NET", 7};
         },
         nullptr, 1, "bonus word 2 is not a string"},
        {"bonus too short", [&](json& c) { lvl(c)["bonus"] = {"AT"}; }, nullptr, 1,
         "bonus word 1 \"AT\" has 2 letters, must be from 3 to 16"},
        {"bonus in lower case",
         [&](json& c) {
             // The same letters in upper case could be spelled from the wheel, so the case of the
             // letters is the one fault. NET comes first to show that the message counts bonus
             // words from 1.
             lvl(c)["bonus"] = {"NET", "ate"};
         },
         nullptr, 1, "bonus word 2 \"ate\" is not in upper case"},
        {"bonus is a level word", [&](json& c) { lvl(c)["bonus"] = {"TEEN"}; }, nullptr, 1,
         "bonus word 1 \"TEEN\" is a word of the level"},
        {"bonus twice",
         [&](json& c) {
             // Each word is good by itself. The message names both places, first the earlier entry
             // and then the repeat.
             lvl(c)["bonus"] = {"EAT", "NET", "EAT"};
         },
         nullptr, 1, "bonus word 3 \"EAT\" is listed twice (bonus words 1 and 3)"},
        {"bonus with a letter the wheel lacks", [&](json& c) { lvl(c)["bonus"] = {"TAX"}; },
         nullptr, 1, "bonus word 1 \"TAX\" cannot be spelled from the wheel letters"},
        {"bonus needing a letter twice",
         [&](json& c) {
             // NEAT takes N, E, A and T once each and passes. TENT needs two T, and the wheel has
             // one.
             lvl(c)["bonus"] = {"NEAT", "TENT"};
         },
         nullptr, 1, "bonus word 2 \"TENT\" cannot be spelled from the wheel letters"},
    };
    for (const Case& c : cases) {
        std::string text;
        if (c.raw) {
            text = c.raw;
        } else {
            // A fresh chapter for each case, so that no change carries over to the next.
            json chapter = validChapter();
            c.breakIt(chapter);
            text = chapter.dump();
        }
        LPChapterData out;
        std::vector<LevelProblem> problems;
        // The file name and the chapter number are given by the caller and must come back
        // unchanged in the problem, so 4 is used, which nothing in the text mentions.
        ParseChapter(text, "chapter-04.json", 4, out, problems);
        // Ends the test if nothing was found, since front() on an empty list is undefined.
        ASSERT_FALSE(problems.empty()) << c.what;
        const LevelProblem& p = problems.front();
        EXPECT_EQ(p.file, "chapter-04.json") << c.what;
        EXPECT_EQ(p.chapterNumber, 4) << c.what;
        EXPECT_EQ(p.level, c.level) << c.what << ": " << p.describe();
        EXPECT_NE(p.message.find(c.message), std::string::npos) << c.what << ": " << p.describe();
    }
}

TEST(ChapterValidationTest, TheValidFixtureAndTheWheelCheckDoNotDependOnScramble) {
    LPChapterData out;
    std::vector<LevelProblem> problems;
    ParseChapter(validChapter().dump(), "f.json", 1, out, problems);
    // The fixture has to be free of problems, or the table above could pass on a fault that was
    // there before its change.
    for (const auto& p : problems) ADD_FAILURE() << p.describe();
    EXPECT_TRUE(out.levels[0].bonus.empty()) << "no \"bonus\" key: no bonus words";
    // ADDED / DEAD: DEAD needs one A, two D and one E; ADDED has them all.
    json c = validChapter();
    // DEAD runs down column 1 from the first D of ADDED. All its letters are in ADDED, so it adds
    // nothing and the wheel is ADDED itself.
    c["levels"][0] = json::parse(R"({"grid": [5, 4], "spacing": [0, 0, 0],
        "board": ["ADDED", ".E...", ".A...", ".D..."],
        "words": [{"word": "ADDED", "cells": [[0,0],[1,0],[2,0],[3,0],[4,0]]},
                  {"word": "DEAD", "cells": [[1,0],[1,1],[1,2],[1,3]]}]})");
    // The list is used again, so it is emptied first; what is reported below then comes from the
    // second chapter alone.
    problems.clear();
    LPChapterData second;
    ParseChapter(c.dump(), "f.json", 1, second, problems);
    for (const auto& p : problems) ADD_FAILURE() << p.describe();
}

TEST(ChapterValidationTest, BonusWordsUseEachWheelLetterAsOftenAsTheWheelHasIt) {
    json c = validChapter();  // wheel A, E, E, N, T
    // EATEN uses up the whole wheel, both E included, which is still allowed. É is a letter of its
    // own and not a form of E, so ÉTÉ cannot be spelled.
    c["levels"][0]["bonus"] = {"EATEN", "NEAT", "ÉTÉ"};
    LPChapterData out;
    std::vector<LevelProblem> problems;
    ParseChapter(c.dump(), "f.json", 1, out, problems);
    // Exactly one problem means that the two good words before it raised none, and that the entry
    // read next exists.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("bonus word 3 \"ÉTÉ\" cannot be spelled"), std::string::npos)
        << problems[0].describe();
    c["levels"][0]["bonus"] = {"EATEN", "NEAT"};
    problems.clear();
    ParseChapter(c.dump(), "f.json", 1, out, problems);
    for (const auto& p : problems) ADD_FAILURE() << p.describe();
    // The words come back in the order of the file, not sorted.
    EXPECT_EQ(out.levels[0].bonus, (std::vector<std::u16string>{u"EATEN", u"NEAT"}));
}

// A pool of the fixture's level, `count` times over.
std::string poolText(int count) {
    json levels = json::array();
    for (int i = 0; i < count; ++i) levels.push_back(validChapter()["levels"][0]);
    // A pool holds a list of levels and nothing else: it needs no name, theme or templates, unlike
    // a chapter.
    return json{{"levels", levels}}.dump();
}

TEST_F(LevelDirTest, ALevelPoolIsReadWhenFirstAskedAndOnceForAllItsCopies) {
    const fs::path path = dir / "daily.json";
    // A path without a file is no error for a pool. It just offers nothing and has no levels.
    EXPECT_FALSE(LevelPool::FromFile(path).offered()) << "no file: nothing to offer";
    EXPECT_TRUE(LevelPool::FromFile(path).levels().empty());
    EXPECT_FALSE(LevelPool().offered());

    writeFile(path, poolText(2));
    // Neither this nor the copy below reads the levels yet. The file is replaced straight after,
    // and the 3 levels found later are those of the new text, not the 2 written here.
    const LevelPool pool = LevelPool::FromFile(path);
    const LevelPool copy = pool;   // as the game manager keeps one
    writeFile(path, poolText(3));  // what the file holds when first asked counts
    EXPECT_TRUE(copy.offered());
    // The first call for the levels reads the file, and it is made through the copy.
    EXPECT_EQ(copy.levels().size(), 3u);
    fs::remove(path);
    // The file is gone and this pool was never asked before, so the answer can only come from what
    // its copy has read.
    EXPECT_EQ(pool.levels().size(), 3u) << "read once, through any copy";
    EXPECT_EQ(pool.levels()[0].words.size(), 2u);
    EXPECT_TRUE(pool.problems().empty());

    writeFile(path, R"({"levels": [)");
    const LevelPool broken = LevelPool::FromFile(path);
    EXPECT_TRUE(broken.offered()) << "not known to be broken before it is read";
    EXPECT_TRUE(broken.levels().empty());
    // offered() was true before the reading and is false after it: a pool counts as offered until
    // its levels are asked for and turn out to be broken. Code that has to be sure must ask for
    // the levels first.
    EXPECT_FALSE(broken.offered());
    ASSERT_FALSE(broken.problems().empty());
    EXPECT_EQ(broken.problems()[0].file, "daily.json");
    EXPECT_NE(broken.problems()[0].message.find("not well-formed JSON"), std::string::npos);

    json oneBad = json::parse(poolText(2));
    // AXE has three letters, as ANT has, so it still fits its cells. The fault is that X and E do
    // not match the N and T on the board.
    oneBad["levels"][1]["words"][0]["word"] = "AXE";
    writeFile(path, oneBad.dump());
    const LevelPool partly = LevelPool::FromFile(path);
    EXPECT_TRUE(partly.levels().empty()) << "one broken level and the pool offers none";
    ASSERT_FALSE(partly.problems().empty());
    // Levels are counted from 1 in a problem, so the one at index 1 is level 2.
    EXPECT_EQ(partly.problems()[0].level, 2);
}

TEST_F(LevelDirTest, ValidateListsEveryProblemWhileLoadStopsAtTheFirst) {
    json c = validChapter();
    // A colour must be written in hex, so a colour name is a fault of the chapter's theme,
    // reported with level 0.
    c["theme"]["tile"] = "red";
    c["levels"].push_back(c["levels"][0]);
    c["levels"].push_back(c["levels"][0]);
    // Has 4 characters where the grid says 5.
    c["levels"][1]["board"][0] = "ANTS";
    // Ends in M where the board has the N at the bottom of the column.
    c["levels"][2]["words"][1]["word"] = "TEEM";
    writeFile(dir / "chapter-01.json", c.dump());
    writeFile(dir / "chapter-02.json", "not json");
    writeFile(dir / "index.json", R"({"chapters": ["chapter-01.json", "chapter-02.json"]})");

    const auto all = ValidateLevels(dir);
    // Three problems come from the first chapter and one from the second. A bad colour does not
    // keep the levels from being checked, nor a bad chapter the next one.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].level, 0);  // the colour
    EXPECT_EQ(all[1].level, 2);
    EXPECT_EQ(all[2].level, 3);
    EXPECT_EQ(all[3].file, "chapter-02.json");
    EXPECT_EQ(all[3].chapterNumber, 2);
    EXPECT_EQ(all[1].describe(),
              "chapter-01.json, chapter 1 \"Fixture\", level 2: board row 1 \"ANTS\" has 4 "
              "characters, grid says 5");

    const auto one = ValidateChapterFile(dir / "chapter-01.json");
    // The same three problems as above, without the one from the second chapter, as no index is
    // read here.
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[0].chapterNumber, 0);  // checked on its own: no place in the index
    EXPECT_EQ(ValidateChapterFile(dir / "nothing.json").front().message, "cannot be opened");

    const ChapterLoad load = LoadChapters(dir);
    ASSERT_FALSE(load);
    // Both go through the chapters in the same order, so the one problem that loading reports is
    // the first in the full list.
    EXPECT_EQ(load.error->message, all[0].message);
}

}  // namespace
}  // namespace lp
