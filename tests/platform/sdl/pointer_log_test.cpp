// The pointer log: the JSON-lines format of replays and recordings.

#include <gtest/gtest.h>

#include "platform/sdl/pointer_log.h"

namespace lp {
namespace {

// Line order in the log need not be time order: the lines carry t = 1.25, 2 and 1.5, so the move
// at 1.5 must end up at index 1 and the release last.
TEST(PointerLog, ParsesSortsAndRoundTrips) {
    // The input also fixes what the parser tolerates: an empty line yields no record, a carriage
    // return before the newline is accepted, members come in any order, and an unknown member such
    // as "extra" is ignored.
    const std::string text =
        "{\"t\": 1.25, \"event\": \"press\", \"x\": 540, \"y\": 1500}\n"
        "\n"
        "{\"event\": \"release\", \"t\": 2, \"x\": 541.5, \"y\": 1500}\r\n"
        "{\"t\": 1.5, \"event\": \"move\", \"x\": 600, \"y\": 1400, \"extra\": true}\n";
    std::string error;
    auto records = parsePointerLog(text, error);
    ASSERT_TRUE(records) << error;
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[1], (PointerRecord{1.5, PointerKind::Move, {600, 1400}}));
    EXPECT_EQ((*records)[2].kind, PointerKind::Release);

    // The formatter returns a record without its line end, so the newline is added here to make
    // text the parser can split again.
    std::string lines;
    for (const auto& r : *records) lines += formatPointerRecord(r) + "\n";
    // Whole coordinates are written with a decimal, 540 as 540.0.
    EXPECT_EQ(formatPointerRecord((*records)[0]),
              "{\"t\": 1.25, \"event\": \"press\", \"x\": 540.0, \"y\": 1500.0}");
    auto again = parsePointerLog(lines, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, *records);
}

// Times 0.5, 0.5, 0.25, 0.75 move Tab to the front, while the two records at 0.5 stay key then
// press. An unstable sort could swap them and change the replay.
TEST(PointerLog, KeyLinesKeepTheirPlaceAmongPointerLinesAndRoundTrip) {
    const std::string text =
        "{\"t\": 0.5, \"event\": \"key\", \"key\": \"a\"}\n"
        "{\"t\": 0.5, \"event\": \"press\", \"x\": 1, \"y\": 2}\n"
        "{\"t\": 0.25, \"event\": \"key\", \"key\": \"Tab\", \"shift\": true}\n"
        "{\"t\": 0.75, \"event\": \"key\", \"key\": \"\\u00e9\", \"ctrl\": false}\n";
    std::string error;
    auto records = parsePointerLog(text, error);
    ASSERT_TRUE(records) << error;
    ASSERT_EQ(records->size(), 4u);
    EXPECT_EQ((*records)[0].key, "Tab");
    EXPECT_TRUE((*records)[0].shift);
    EXPECT_EQ((*records)[1].kind, PointerKind::Key);  // equal times keep the file's order
    EXPECT_EQ((*records)[2].kind, PointerKind::Press);
    // The JSON escape for U+00E9 is decoded, so the record holds the key as two UTF-8 bytes.
    EXPECT_EQ((*records)[3].key, "\xC3\xA9");
    // A modifier is written only when it is set: shift appears, ctrl is left out.
    EXPECT_EQ(formatPointerRecord((*records)[0]),
              "{\"t\": 0.25, \"event\": \"key\", \"key\": \"Tab\", \"shift\": true}");
    std::string lines;
    for (const auto& r : *records) lines += formatPointerRecord(r) + "\n";
    auto again = parsePointerLog(lines, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, *records);
}

TEST(PointerLog, MalformedLinesAreNamed) {
    // Each "says" is only a fragment of the expected message, so wording around it may change. Key
    // lines need no x or y, but do need t and a non-empty string as key.
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"not json", "line 2: not a JSON object"},
        {"[1, 2]", "line 2: not a JSON object"},
        {"{\"t\": 1, \"event\": \"tap\", \"x\": 1, \"y\": 1}", "unknown event \"tap\""},
        {"{\"t\": \"1\", \"event\": \"press\", \"x\": 1, \"y\": 1}", "\"t\" must be a number"},
        {"{\"t\": 1, \"event\": \"press\", \"y\": 1}", "\"x\" must be a number"},
        {"{\"t\": -1, \"event\": \"press\", \"x\": 1, \"y\": 1}", "from 0 on"},
        {"{\"t\": 1, \"x\": 1, \"y\": 1}", "\"event\" must be"},
        {"{\"t\": 1, \"event\": \"key\"}", "\"key\" must be a key name"},
        {"{\"t\": 1, \"event\": \"key\", \"key\": \"\"}", "\"key\" must be a key name"},
        {"{\"t\": 1, \"event\": \"key\", \"key\": 65}", "\"key\" must be a key name"},
        {"{\"event\": \"key\", \"key\": \"a\"}", "\"t\" must be a number"},
        {"{\"t\": 1, \"event\": \"key\", \"key\": \"a\", \"shift\": 1}", "\"shift\" must be"},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::string text =
            std::string("{\"t\": 0, \"event\": \"press\", \"x\": 1, \"y\": 1}\n") + c.line + "\n";
        EXPECT_FALSE(parsePointerLog(text, error)) << c.line;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " -> " << error;
    }
    std::string error;
    // A file that can't be opened is reported through the same error string, with its path.
    EXPECT_FALSE(loadPointerLog("/no/such/replay.jsonl", error));
    EXPECT_NE(error.find("/no/such/replay.jsonl"), std::string::npos);
}

}  // namespace
}  // namespace lp
