/*
 * Checks the JSON reader for data files: what it refuses, that it agrees with the general parser
 * of nlohmann/json, and how values are quoted in messages. ParseDataJson returns a value or leaves
 * its reason in the string it is given, so the tests look at both together. The agreement tests
 * feed one text to both parsers and use the general one as the reference. Excerpts keep the quoted
 * parts short and readable.
 */
#include "core/data_json.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text.h"

namespace lp {
namespace {

namespace L = data_limits;

// Gives the shortest well-formed text of a given depth, such as [[]] for 2. The depth must not be
// negative, since the cast would turn it into a huge length.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// {"k0": 0, ..., "k<n-1>": 0 without the closing brace.
std::string manyKeys(int n) {
    std::string out = "{";
    // The comma goes before each key but the first, so the text ends after a value and a case can
    // append either the closing brace or one more key.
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
        // Shows just the first 60 bytes, because some of these texts run to tens of thousands.
        EXPECT_EQ(parsed.has_value(), c.refusal == nullptr) << c.text.substr(0, 60) << ": " << why;
        if (c.refusal) {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
            // The reason has to stay short and be valid UTF-8 even when the input is neither, as
            // with the key of 1025 bytes or the text ending in the byte 0xff.
            EXPECT_LT(why.size(), 300u);
            EXPECT_TRUE(DecodeUtf8(why)) << why;
        }
    }
}

// The tree reads the forms a file may take as the general parser does, with its refusals; the
// quick scan leaves every doubtful form to the general parser, so both paths are covered.
TEST(DataJson, TheTreeReadsWhatTheGeneralParserReadsAndRefusesTheRest) {
    // The number forms sit on both sides of the 64-bit limits: 18446744073709551615 is the largest
    // unsigned value, one more has to become floating point, and 1e400 is too large for a double.
    // The string forms include halves of surrogate pairs, escaped and as raw bytes.
    const std::string forms[] = {
        R"({"a": [1, -2, 0, -0, 3.5, -1e3, 1E+2, 2e-3, true, false, null], "b": {}, "c": []})",
        R"(["plain", "q\"uote", "back\\slash", "\/", "\b\f\n\r\t", "\u0041\u00e9\u20ac"])",
        R"(["\ud83d\ude00", "\u0000", "é ДОМ €"])",
        R"(["\uD83D"])",
        R"(["\uDE00"])",
        R"(["\uD83Dx"])",
        R"(["\u12"])",
        R"(["\x41"])",
        "[999999999999999999, 9999999999999999999, 18446744073709551615, 18446744073709551616]",
        "[-9223372036854775808, -9223372036854775809, 1e-400]",
        "[1e400]",
        "[-1e400]",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[+1]",
        "[1e]",
        "[0x10]",
        "[NaN]",
        "[tru]",
        "[nul]",
        "\xef\xbb\xbf[1]",
        "\xef\xbb[1]",
        "",
        "  ",
        "[1] x",
        " \t\r\n[1] \n",
        "[1,]",
        "{\"a\":}",
        "[\"\xc3(\"]",
        "[\"\xed\xa0\x80\"]",
        "[\"\xf4\x90\x80\x80\"]",
        "[\"\x01\"]",
        "[\"\x7f\"]",
        "[\"cut",
        "{\"a\" 1}",
        "{1: 2}",
        "[1 2]",
        "[1]]",
        "/* c */ [1]",
    };
    for (const std::string& text : forms) {
        std::string why;
        const auto tree = ParseDataJson(text, why);
        // The last argument turns exceptions off, so a refused text comes back as a discarded
        // value that can be compared with the tree's answer.
        const auto general = nlohmann::json::parse(text, nullptr, false);
        ASSERT_EQ(tree.has_value(), !general.is_discarded()) << text << ": " << why;
        if (tree) {
            EXPECT_EQ(*tree, general) << text;
            continue;
        }
        // The general parser's own message, as it says it.
        try {
            // This parse is expected to throw. If it returns instead, the failure shows the value
            // it read.
            ADD_FAILURE() << text << ": " << nlohmann::json::parse(text).dump();
        } catch (const nlohmann::json::exception& e) {
            const std::string what = e.what();
            // The library's message opens with a bracketed identifier; searching for "] " and
            // skipping two characters leaves the readable part, which is then cut to the same
            // length as the reader's own.
            EXPECT_EQ(why, "is not well-formed JSON: " +
                               Excerpt(what.substr(what.find("] ") + 2), L::kMaxParserMessageBytes))
                << text;
        }
    }
}

TEST(DataJson, ATreeValueShowsAsTheGeneralTreeShowsIt) {
    // The keys are out of order on purpose: the general parser keeps an object's keys sorted, so
    // "alpha" is shown before "zeta" and the tree has to do the same.
    const std::string texts[] = {
        R"({"zeta": 1, "alpha": [1, 2.5, -3], "mid": {"b": null, "a": true}})",
        R"(["line\nbreak", "é", 1e30, 99999999999, -0.0, 0.1])",
        "\"" + std::string(200, 'x') + "\"",
        "[" + std::string(100, '[') + std::string(100, ']') + "]",
    };
    for (const std::string& text : texts) {
        DataTree tree;
        std::string why;
        if (!tree.parse(text, why)) continue;  // the deep one is refused, as it should be
        const auto general = nlohmann::json::parse(text);
        // A limit of 8 cuts inside the text, while 500 leaves even the string of 200 characters
        // whole, so both the cut and the uncut form are compared.
        for (const std::size_t max : {std::size_t{8}, std::size_t{60}, std::size_t{500}})
            EXPECT_EQ(JsonExcerpt(tree.root(), max), JsonExcerpt(general, max)) << text;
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
    // The limit counts bytes and leaves out the added dots. In "abéé" with a limit of 4, "ab" and
    // one é fill the 4 bytes exactly, so the second é goes as a whole. In the broken sequence just
    // the byte 0xc3 is escaped, and the bracket after it stays.
    for (const auto& c : cases) EXPECT_EQ(Excerpt(c.text, c.max), c.want) << c.text;

    // A value of any size or depth costs an excerpt's worth.
    nlohmann::json big = nlohmann::json::array();
    for (int i = 0; i < 100000; ++i) big.push_back(i);
    // "[0, 1, 2, 3, 4, 5, 6" is exactly 20 characters, and the dots follow.
    EXPECT_EQ(JsonExcerpt(big, 20), "[0, 1, 2, 3, 4, 5, 6...");
    EXPECT_EQ(JsonExcerpt(nlohmann::json::parse("[3, 4]")), "[3, 4]");
    // A string keeps its quotes here, unlike with Excerpt, and its line break is shown as an
    // escape.
    EXPECT_EQ(JsonExcerpt(nlohmann::json("line\nbreak")), "\"line\\nbreak\"");
}

}  // namespace
}  // namespace lp
