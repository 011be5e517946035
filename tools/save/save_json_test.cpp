/*
 * Tests the JSON form of the player record in both directions. One test prints a record, compares
 * the exact text and reads it back. The parameterised suite takes a valid record, damages one
 * place named by a JSON pointer, and expects the reader to refuse it with an exact message, path
 * included. A last test covers a root of the wrong type.
 */
#include "save_json.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace lp {
namespace {

// The valid starting point for the rejection cases. Its date is above 9223372036854775807, the
// largest signed 64-bit value, so it must be read as unsigned.
const char* const kFresh = R"({"sound":true,"music":true,"ads":true,"playcount":0,"coins":100,
 "completedLevels":{"capacity":0,"version":0,"items":[]},
 "unlockedLevels":{"capacity":4,"version":1,"items":[[0,0]]},
 "lastPlayedDate":9862707268854775808})";

// The added level uses a negative chapter and the largest int32, so both signs pass through the
// integer check. Comparing text, not parsed objects, is what pins the key order.
TEST(SaveJson, PrintsTheKeysInFieldOrderAndReadsThemBack) {
    GameData d(100, 9862707268854775808ull);
    d.completedLevels.Add({-1, 2147483647});
    const std::string text = GameDataToJson(d).dump();
    EXPECT_EQ(text, R"({"sound":true,"music":true,"ads":true,"playcount":0,"coins":100,)"
                    R"("completedLevels":{"capacity":4,"version":1,"items":[[-1,2147483647]]},)"
                    R"("unlockedLevels":{"capacity":4,"version":1,"items":[[0,0]]},)"
                    R"("lastPlayedDate":9862707268854775808})");
    std::string error;
    EXPECT_EQ(GameDataFromJson(nlohmann::json::parse(text), error), d) << error;
}

struct BadJson {
    const char* what;
    const char* pointer;  // a JSON pointer into the fresh record
    const char* value;    // what replaces it; null removes the key
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// BadJson.
void PrintTo(const BadJson& c, std::ostream* out) {
    *out << c.pointer << " " << (c.value ? c.value : "removed");
}

class SaveJsonRejects : public testing::TestWithParam<BadJson> {};

// The record is parsed anew for each case, so edits don't add up. Assigning through a pointer
// creates an absent key, which is how "/gems" adds one; removal has to go through the parent
// object.
TEST_P(SaveJsonRejects, WithThePathOfTheBadValue) {
    nlohmann::json j = nlohmann::json::parse(kFresh);
    const nlohmann::json::json_pointer at(GetParam().pointer);
    if (GetParam().value)
        j[at] = nlohmann::json::parse(GetParam().value);
    else
        j[at.parent_pointer()].erase(at.back());
    std::string error;
    EXPECT_FALSE(GameDataFromJson(j, error));
    EXPECT_EQ(error, GetParam().error);
}

// The integer cases sit one past each int32 limit. The huge capacity, 2000000000, still fits an
// int32, so it gets through that check and reaches the save-file limit. The lambda uses `what` as
// the test name, so each must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SaveJson, SaveJsonRejects,
    testing::Values(
        BadJson{"missing_key", "/coins", nullptr, R"(the record: missing key "coins")"},
        BadJson{"unknown_key", "/gems", "3", R"(the record: unknown key "gems")"},
        BadJson{"number_for_bool", "/sound", "1", "sound: expected true or false"},
        BadJson{"float_for_int", "/coins", "1.5", "coins: expected an integer"},
        BadJson{"past_int32", "/playcount", "2147483648", "playcount: out of the int32 range"},
        BadJson{"below_int32", "/coins", "-2147483649", "coins: out of the int32 range"},
        BadJson{"negative_date", "/lastPlayedDate", "-1",
                "lastPlayedDate: expected an unsigned integer"},
        BadJson{"string_date", "/lastPlayedDate", "\"today\"",
                "lastPlayedDate: expected an unsigned 64-bit integer"},
        BadJson{"list_not_object", "/unlockedLevels", "[]", "unlockedLevels: expected an object"},
        BadJson{"list_missing_items", "/completedLevels/items", nullptr,
                R"(completedLevels: missing key "items")"},
        BadJson{"items_not_array", "/completedLevels/items", "{}",
                "completedLevels.items: expected an array"},
        BadJson{"item_not_pair", "/unlockedLevels/items/0", "[0]",
                "unlockedLevels.items[0]: expected [chapter, level]"},
        BadJson{"item_string", "/unlockedLevels/items/0/1", "\"a\"",
                "unlockedLevels.items[0][1]: expected an integer"},
        BadJson{"capacity_below_items", "/unlockedLevels/capacity", "0",
                "unlockedLevels.capacity: smaller than the 1 items"},
        BadJson{"capacity_negative", "/completedLevels/capacity", "-4",
                "completedLevels.capacity: smaller than the 0 items"},
        BadJson{"capacity_huge", "/completedLevels/capacity", "2000000000",
                "completedLevels.capacity: larger than a save file may hold"}),
    [](const auto& info) { return std::string(info.param.what); });

// The object test comes before any key lookup, so an array gives this message and not one about a
// missing key.
TEST(SaveJson, RootMustBeAnObject) {
    std::string error;
    EXPECT_FALSE(GameDataFromJson(nlohmann::json::array(), error));
    EXPECT_EQ(error, "the record: expected an object");
}

}  // namespace
}  // namespace lp
