#include "core/data_json.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text.h"

namespace lp {
namespace {

namespace L = data_limits;

std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// {"k0": 0, ..., "k<n-1>": 0 without the closing brace.
std::string manyKeys(int n) {
    std::string out = "{";
    for (int i = 0; i < n; ++i) out += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 0";
    return out;
}

TEST(DataJson, RefusesWhatBreaksALimitAndAcceptsWhatTheFilesNeed) {
    const struct {
        std::string text;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {nested(L::kMaxJsonDepth), nullptr},
        {nested(L::kMaxJsonDepth + 1), "nested more than 16 deep"},
        {nested(45000), "nested more than 16 deep"},
        {R"({"a": {"k": 1}, "b": {"k": 2}})", nullptr},  // the same key in two objects
        {R"({"a": {"k": 1, "k": 2}})", "the key \"k\" appears twice"},
        {R"([{"k": 1}, {"k": 1}])", nullptr},
        // The outer object's keys outlive an inner object's; a long object's too.
        {R"({"a": {"x": 1}, "b": {"y": 2}, "a": 3})", "the key \"a\" appears twice"},
        {manyKeys(40) + R"(, "k39": 0})", "the key \"k39\" appears twice"},
        {manyKeys(40) + R"(, "k0": 0})", "the key \"k0\" appears twice"},
        {manyKeys(40) + "}", nullptr},
        {"\"" + std::string(L::kMaxJsonStringBytes, 'x') + "\"", nullptr},
        {"\"" + std::string(L::kMaxJsonStringBytes + 1, 'x') + "\"", "longer than the 1024"},
        {"{\"" + std::string(L::kMaxJsonStringBytes + 1, 'k') + "\": 1}", "a key of 1025 bytes"},
        {"{ \"a\": \x01\xff", "is not well-formed JSON"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto parsed = ParseDataJson(c.text, why);
        EXPECT_EQ(parsed.has_value(), c.refusal == nullptr) << c.text.substr(0, 60) << ": " << why;
        if (c.refusal) {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
            EXPECT_LT(why.size(), 300u);
            EXPECT_TRUE(DecodeUtf8(why)) << why;
        }
    }
}

TEST(DataJson, ExcerptsAreShortEscapedValidText) {
    const struct {
        std::string text;
        std::size_t max;
        std::string want;
    } cases[] = {
        {"plain", 60, "plain"},
        {"a\nb\tc\x1b[0m", 60, "a\\nb\\tc\\x1b[0m"},
        {"\xff\xfe ok", 60, "\\xff\\xfe ok"},
        {"\xc3\x28", 60, "\\xc3("},                    // a broken sequence
        {std::string(100, 'w'), 10, "wwwwwwwwww..."},  // cut, and said
        {"ab\xc3\xa9\xc3\xa9", 4, "ab\xc3\xa9..."},    // never inside a character
        {"\xed\xa0\x80", 60, "\\xed\\xa0\\x80"},       // a surrogate is not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(Excerpt(c.text, c.max), c.want) << c.text;

    // A value of any size or depth costs an excerpt's worth.
    nlohmann::json big = nlohmann::json::array();
    for (int i = 0; i < 100000; ++i) big.push_back(i);
    EXPECT_EQ(JsonExcerpt(big, 20), "[0, 1, 2, 3, 4, 5, 6...");
    EXPECT_EQ(JsonExcerpt(nlohmann::json::parse("[3, 4]")), "[3, 4]");
    EXPECT_EQ(JsonExcerpt(nlohmann::json("line\nbreak")), "\"line\\nbreak\"");
}

}  // namespace
}  // namespace lp
